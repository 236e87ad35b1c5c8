#pragma once

#include <string>
#include <string_view>

namespace quillet::win32 {

// The core speaks UTF-8; Windows speaks UTF-16. Both ways without loss.
std::wstring toUtf16(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

} // namespace quillet::win32
