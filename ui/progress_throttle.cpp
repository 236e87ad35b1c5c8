/*
 * Turns reported progress into bar positions. setMax clamps the maximum and restarts the shown
 * position and the timer; value clamps each report to the bar and drops a repeat of the shown
 * position.
 */
#include "progress_throttle.h"

#include <algorithm>
#include <limits>

namespace quillet::form {

namespace {
// Progress values are record counts, so whole numbers: truncation is exact.
int toBarUnits(float value) {
    if (!(value > 0))
        return 0;
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
} // namespace

int ProgressThrottle::setMax(float maximum) {
    maximum_ = toBarUnits(maximum);
    shown_ = 0;
    lastShown_ = Clock::now();
    return std::max(maximum_, 1);
}

int ProgressThrottle::value(float value) {
    const int units = std::min(toBarUnits(value), maximum_);
    if (units == shown_)
        return Unchanged;
    const Clock::time_point now = Clock::now();
    // Example: with maximum 100, a 50 arriving 5 ms after the last shown value waits, while 0 or
    // 100 shows at once.
    if (units != 0 && units != maximum_ && now - lastShown_ < frameTime_)
        return Unchanged;
    shown_ = units;
    lastShown_ = now;
    return units;
}

} // namespace quillet::form
