#pragma once

#include "editor_interfaces.h"

#include <QElapsedTimer>

class QProgressBar;

namespace quillet::ui {

// ProgressSink over a progress bar. An operation reports every record, far more often than
// a screen can show: the bar is repainted about 60 times a second at most, and each time
// paint and system events get through, so that a long run never looks frozen. User input
// waits until the operation is over.
class WindowProgress final : public ProgressSink {
public:
    explicit WindowProgress(QProgressBar& bar);
    void SetMax(float maximum) override;
    void SetValue(float value) override;

private:
    void show(int value);

    QProgressBar& bar_;
    int maximum_ = 100;
    int callsUntilClockCheck_ = 0;
    QElapsedTimer sinceShown_;
};

} // namespace quillet::ui
