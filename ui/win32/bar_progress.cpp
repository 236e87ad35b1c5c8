/*
 * Win32 side of ThrottledBar. It sets the progress control's range and position by messages and
 * repaints only on a change. Then it pumps waiting messages other than input.
 */
#include "bar_progress.h"

#include <commctrl.h>

namespace quillet::win32 {

void BarProgress::setRange(int maximum) {
    ::SendMessageW(bar_, PBM_SETRANGE32, 0, maximum);
}

void BarProgress::reset() {
    SetValue(0);
}

void BarProgress::show(int position) {
    if (::SendMessageW(bar_, PBM_GETPOS, 0, 0) != position) {
        ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        ::UpdateWindow(bar_);
    }
    handleMessagesButInput();
}

void handleMessagesButInput() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0,
                          PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE)) {
        // The quit message is posted again so that the main loop still sees it after this pump
        // returns; whatever is left stays queued.
        if (message.message == WM_QUIT) {
            // For the main loop, which ends the program once the run is over.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

} // namespace quillet::win32
