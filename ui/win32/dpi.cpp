#include "dpi.h"

namespace quillet::win32 {

namespace {

template <typename Function> Function lookUp(const char* name) {
    const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
    // Through a plain function pointer: the compiler warns of casts between other kinds.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

} // namespace

DpiSource::DpiSource(bool perWindow) {
    if (!perWindow)
        return;
    getDpiForWindow_ = lookUp<GetDpiForWindowFunction>("GetDpiForWindow");
    adjustForDpi_ = lookUp<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    if (!getDpiForWindow_ || !adjustForDpi_) {
        getDpiForWindow_ = nullptr;
        adjustForDpi_ = nullptr;
    }
}

int DpiSource::of(HWND window) const {
    if (getDpiForWindow_)
        return static_cast<int>(getDpiForWindow_(window));
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

RECT DpiSource::windowRectAround(RECT client, DWORD style, DWORD exStyle, int dpi) const {
    if (adjustForDpi_)
        adjustForDpi_(&client, style, FALSE, exStyle, static_cast<UINT>(dpi));
    else
        // At the system's dots per inch, the only ones these systems know.
        ::AdjustWindowRectEx(&client, style, FALSE, exStyle);
    return client;
}

} // namespace quillet::win32
