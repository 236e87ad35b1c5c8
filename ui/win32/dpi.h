#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace quillet::win32 {

// Where a window's dots per inch come from. Windows 10 from version 1607 on gives each window
// those of its screen; Windows 7, 8 and 8.1 have one value for the whole system. The newer
// functions are looked up at run time, so that Quillet.exe starts on the older systems too.
class DpiSource {
public:
    // perWindow false acts as on a system without the per-window functions.
    explicit DpiSource(bool perWindow = true);
    int of(HWND window) const;
    // The window rectangle around `client` for a window of these styles at `dpi`.
    RECT windowRectAround(RECT client, DWORD style, DWORD exStyle, int dpi) const;

private:
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    GetDpiForWindowFunction getDpiForWindow_ = nullptr;
    AdjustForDpiFunction adjustForDpi_ = nullptr;
};

} // namespace quillet::win32
