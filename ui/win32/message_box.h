#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace quillet::win32 {

// The error message box, owned by `owner`.
void showError(HWND owner, const std::string& message);

// The question box, owned by `owner`: true for yes.
bool askYesNo(HWND owner, const std::string& question);

} // namespace quillet::win32
