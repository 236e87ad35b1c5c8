#pragma once

#include "editor_interfaces.h"
#include "progress_throttle.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace quillet::win32 {

// ProgressSink over a msctls_progress32 bar. Each time the bar is shown, paint, sent and
// posted messages are handled, so the window stays painted and Windows never marks it as
// not responding; keyboard and mouse input stay queued until the run is over.
class BarProgress final : public ProgressSink {
public:
    explicit BarProgress(HWND bar) : bar_(bar) {}
    void SetMax(float maximum) override;
    // Inline and short: called once a record, and nearly always quiet.
    void SetValue(float value) override {
        if (!throttle_.quiet(value))
            showIfDue(value);
    }
    void setEach(std::int32_t first, std::int32_t end) override {
        throttle_.each(first, end, [this](int shown) { show(shown); });
    }
    void reset();

private:
    void showIfDue(float value);
    void show(int position);

    HWND bar_;
    form::ProgressThrottle throttle_;
};

// Handles every waiting message except user input.
void handleMessagesButInput();

} // namespace quillet::win32
