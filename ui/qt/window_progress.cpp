#include "window_progress.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>
#include <limits>

namespace quillet::ui {

namespace {
constexpr qint64 FrameMilliseconds = 16;
// Reading the clock on every record would cost more than the record itself.
constexpr int CallsPerClockCheck = 256;

// Progress values are record counts, so whole numbers: truncation is exact.
int toBarUnits(float value) {
    if (!(value > 0))
        return 0;
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
} // namespace

WindowProgress::WindowProgress(QProgressBar& bar) : bar_(bar) {
    sinceShown_.start();
}

void WindowProgress::SetMax(float maximum) {
    maximum_ = toBarUnits(maximum);
    // A maximum of 0 or below (a file of one record or none) shows an empty bar: a range of
    // 0 to 0 would make the bar a busy indicator.
    bar_.setRange(0, maximum_ > 0 ? maximum_ : 1);
    show(0);
}

void WindowProgress::SetValue(float value) {
    // The start, the drop back to 0 and the first value to fill the bar always show. Values
    // past the maximum (a damaged count can make most of them so) are throttled like the rest.
    const int units = std::clamp(toBarUnits(value), 0, std::max(maximum_, 0));
    const bool fills = maximum_ > 0 && units == maximum_ && bar_.value() != units;
    if (!(value > 0) || fills) {
        show(units);
        return;
    }
    // Called once a record: everything else here stays off that path.
    if (--callsUntilClockCheck_ > 0)
        return;
    callsUntilClockCheck_ = CallsPerClockCheck;
    if (sinceShown_.elapsed() >= FrameMilliseconds)
        show(units);
}

void WindowProgress::show(int value) {
    if (bar_.value() != value) {
        bar_.setValue(value);
        bar_.repaint();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sinceShown_.restart();
}

} // namespace quillet::ui
