#include "progress_throttle.h"

namespace quillet::form {

namespace {
constexpr auto FrameTime = std::chrono::milliseconds(16);
// Reading the clock on every record would cost more than the record itself.
constexpr int CallsPerClockCheck = 256;

} // namespace

int ProgressThrottle::setMax(float maximum) {
    maximum_ = toBarUnits(maximum);
    shownNow(0);
    return std::max(maximum_, 1);
}

std::optional<int> ProgressThrottle::dueAt(int units) {
    callsUntilClockCheck_ = CallsPerClockCheck;
    if (Clock::now() - lastShown_ < FrameTime)
        return std::nullopt;
    return shownNow(units);
}

} // namespace quillet::form
