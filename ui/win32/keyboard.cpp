/*
 * Keeps the keyboard and focus behaviour in line with Windows dialogs. indexesInCreationOrder
 * orders the controls for creation, and through that for tabbing. FocusWithoutPress subclasses
 * each option button and remembers the one that got the focus without a mouse press or Space, so
 * Form1 can ignore the click Windows reports for it. runMessageLoop passes messages through
 * IsDialogMessageW so that Tab and the arrow keys work.
 */
#include "keyboard.h"

#include <commctrl.h>

#include <algorithm>

namespace quillet::win32 {

std::vector<std::size_t> indexesInCreationOrder() {
    // Doubling the tab indexes leaves the odd places free, so the speed box's label lands just
    // before its box. With the box at tabIndex 3, the box gets place 6, the label 5, and a control
    // at tabIndex 2 gets 4.
    const auto place = [](std::size_t index) {
        const form::Control& entry = form::Controls[index];
        if (entry.id == form::SpeedBoxLabel.label)
            return 2 * form::control(form::SpeedBoxLabel.named).tabIndex - 1;
        return 2 * entry.tabIndex;
    };
    std::vector<std::size_t> order(form::Controls.size());
    for (std::size_t index = 0; index < order.size(); ++index)
        order[index] = index;
    std::sort(order.begin(), order.end(),
              [&place](std::size_t left, std::size_t right) { return place(left) < place(right); });
    return order;
}

void FocusWithoutPress::watch(HWND option) {
    ::SetWindowSubclass(option, procedure, 0, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK FocusWithoutPress::procedure(HWND option, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    FocusWithoutPress& tracker = *reinterpret_cast<FocusWithoutPress*>(self);
    switch (message) {
    case WM_SETFOCUS: tracker.focused_ = option; break;
    case WM_KILLFOCUS: tracker.focused_ = nullptr; break;
    // Handled before the press is passed on, because the press itself sets the focus first and
    // would otherwise leave focused_ set.
    case WM_LBUTTONDOWN: {
        // The press itself gives the focus first.
        const LRESULT result = ::DefSubclassProc(option, message, wParam, lParam);
        tracker.focused_ = nullptr;
        return result;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            tracker.focused_ = nullptr;
        break;
    default: break;
    }
    return ::DefSubclassProc(option, message, wParam, lParam);
}

int runMessageLoop(HWND window) {
    MSG message;
    // GetMessageW returns -1 on error and 0 on WM_QUIT, and either one ends the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The IsWindow check is needed because the window can be destroyed before WM_QUIT arrives.
        if (::IsWindow(window) && ::IsDialogMessageW(window, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // After WM_QUIT, wParam holds the code given to PostQuitMessage.
    return static_cast<int>(message.wParam);
}

} // namespace quillet::win32
