#include "dpi.h"

namespace quillet::win32 {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

template <typename Function> Function lookUp(const char* name) {
    const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
    // Through a plain function pointer: the compiler warns of casts between other kinds.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

struct PerWindowDpi {
    GetDpiForWindowFunction getDpiForWindow = lookUp<GetDpiForWindowFunction>("GetDpiForWindow");
    AdjustForDpiFunction adjustForDpi = lookUp<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
};

bool perWindowDpiWanted = true;

const PerWindowDpi* perWindowDpi() {
    static const PerWindowDpi functions;
    const bool present = functions.getDpiForWindow && functions.adjustForDpi;
    return perWindowDpiWanted && present ? &functions : nullptr;
}

} // namespace

int dpiOf(HWND window) {
    if (const PerWindowDpi* functions = perWindowDpi())
        return static_cast<int>(functions->getDpiForWindow(window));
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

RECT windowRectAround(RECT client, DWORD style, DWORD exStyle, int dpi) {
    if (const PerWindowDpi* functions = perWindowDpi())
        functions->adjustForDpi(&client, style, FALSE, exStyle, static_cast<UINT>(dpi));
    else
        // At the system's dots per inch, the only ones these systems know.
        ::AdjustWindowRectEx(&client, style, FALSE, exStyle);
    return client;
}

void usePerWindowDpi(bool use) {
    perWindowDpiWanted = use;
}

} // namespace quillet::win32
