#pragma once

#include "throttled_bar.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace quillet::win32 {

// ProgressSink over a msctls_progress32 bar. Each time the bar is shown, paint, sent and
// posted messages are handled, so the window stays painted and Windows never marks it as
// not responding; keyboard and mouse input stay queued until the run is over.
class BarProgress final : public form::ThrottledBar {
public:
    explicit BarProgress(HWND bar) : bar_(bar) {}
    void reset();

private:
    void setRange(int maximum) override;
    void show(int position) override;

    HWND bar_;
};

// Handles every waiting message except user input.
void handleMessagesButInput();

} // namespace quillet::win32
