#pragma once

#include "editor_interfaces.h"
#include "progress_throttle.h"

class QProgressBar;

namespace quillet::ui {

// ProgressSink over a progress bar. Each time the bar is shown, paint and system events get
// through, so that a long run never looks frozen; user input waits until the run is over.
class WindowProgress final : public ProgressSink {
public:
    explicit WindowProgress(QProgressBar& bar) : bar_(bar) {}
    void SetMax(float maximum) override;
    // Inline and short: called once a record, and nearly always quiet.
    void SetValue(float value) override {
        if (!throttle_.quiet(value))
            showIfDue(value);
    }
    void setEach(std::int32_t first, std::int32_t end) override {
        throttle_.each(first, end, [this](int shown) { show(shown); });
    }

private:
    void showIfDue(float value);
    void show(int value);

    QProgressBar& bar_;
    form::ProgressThrottle throttle_;
};

} // namespace quillet::ui
