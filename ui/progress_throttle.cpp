#include "progress_throttle.h"

namespace quillet::form {

namespace {
// Reading the clock on every record would cost more than the record itself.
constexpr int CallsPerClockCheck = 256;
constexpr float ValuesPerClockCheck = CallsPerClockCheck;
} // namespace

int ProgressThrottle::setMax(float maximum) {
    maximum_ = toBarUnits(maximum);
    maximumValue_ = static_cast<float>(maximum_);
    shownNow(0);
    return std::max(maximum_, 1);
}

int ProgressThrottle::valueAtCheck(float value) {
    if (value > 0 && value < maximumValue_) {
        const int shown = dueAt(toBarUnits(value));
        setNextClockCheck(std::min(value + ValuesPerClockCheck, maximumValue_));
        return shown;
    }
    const int units = clampedUnits(value);
    const bool fills = maximum_ > 0 && units == maximum_ && shown_ != units;
    if (!(value > 0) || fills)
        return shownNow(units);
    if (--callsUntilClockCheck_ > 0)
        return Unchanged;
    callsUntilClockCheck_ = CallsPerClockCheck;
    return dueAt(units);
}

int ProgressThrottle::dueAt(int units) {
    if (Clock::now() - lastShown_ < frameTime_)
        return Unchanged;
    return shownNow(units);
}

} // namespace quillet::form
