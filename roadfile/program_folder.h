#pragma once

#include <filesystem>

namespace quillet {

// The running executable itself.
std::filesystem::path programFile();
// The folder that holds the running executable: where Quillet expects "road.bin".
std::filesystem::path programFolder();

} // namespace quillet
