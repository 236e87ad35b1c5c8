#include "progress_throttle.h"

namespace quillet::form {

namespace {
constexpr auto FrameTime = std::chrono::milliseconds(16);
// Reading the clock on every record would cost more than the record itself.
constexpr int CallsPerClockCheck = 256;

} // namespace

int ProgressThrottle::setMax(float maximum) {
    maximum_ = toBarUnits(maximum);
    maximumValue_ = static_cast<float>(maximum_);
    shownNow(0);
    return std::max(maximum_, 1);
}

int ProgressThrottle::dueAt(int units) {
    callsUntilClockCheck_ = CallsPerClockCheck;
    if (Clock::now() - lastShown_ < FrameTime)
        return Unchanged;
    return shownNow(units);
}

} // namespace quillet::form
