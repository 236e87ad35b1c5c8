#pragma once

#include "form1.h"
#include "program_folder.h"

#include <filesystem>
#include <functional>

namespace quillet::win32 {

// The whole program: its window on the road.bin in `folder` (by default its own) until the
// window is closed. A failure that keeps the window from showing is reported, and ends the
// program with the status 1.
int runProgram(const std::function<std::filesystem::path()>& folder = programFolder,
               const Form1::ErrorReporter& report = showError);

} // namespace quillet::win32
