#pragma once

#include "throttled_bar.h"

class QProgressBar;

namespace quillet::ui {

// The window's progress bar. Each time the bar is shown, paint and system events get through,
// so that a long run never looks frozen; user input waits until the run is over.
class WindowProgress final : public form::ThrottledBar {
public:
    explicit WindowProgress(QProgressBar& bar) : bar_(bar) {}

private:
    void setRange(int maximum) override;
    void show(int position) override;

    QProgressBar& bar_;
};

} // namespace quillet::ui
