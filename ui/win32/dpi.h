#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace quillet::win32 {

// Windows 10 from version 1607 on gives each window the dots per inch of its screen; Windows 7,
// 8 and 8.1 have one for the whole system. The newer functions are looked up when first needed,
// so that Quillet.exe starts on the older systems too.
int dpiOf(HWND window);
// The window rectangle around `client` for a window of these styles at `dpi`.
RECT windowRectAround(RECT client, DWORD style, DWORD exStyle, int dpi);

// For tests: act as on a system without the per-window functions.
void usePerWindowDpi(bool use);

} // namespace quillet::win32
