#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quillet::win32 {

// The core speaks UTF-8; Windows speaks UTF-16. Both ways without loss.
std::wstring toUtf16(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

// Windows' own words for one of its errors, in the user's language.
std::string systemWords(std::error_code error);

// The user's interface languages, most preferred first ("ru-RU").
std::vector<std::string> userLanguages();

// The caption or text of a window or control.
std::wstring windowText(HWND window);

} // namespace quillet::win32
