#pragma once

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <limits>

namespace quillet::form {

// Decides which progress values a window shows. An operation reports every record, far more
// often than a screen can show: a value shows about 60 times a second at most, except the
// start, the drop back to 0 and the first value that fills the bar, which always show.
class ProgressThrottle {
public:
    // `frameTime`: how long a shown value stays before the next in-bar one may show.
    explicit ProgressThrottle(std::chrono::nanoseconds frameTime = std::chrono::milliseconds(16))
        : frameTime_(frameTime) {}
    // The bar's range is 0 to the returned maximum. A maximum of 0 or below (a file of one
    // record or none) gives an empty bar: a range of 0 to 0 would make a busy indicator.
    int setMax(float maximum);
    // What value() returns for a value that need not show.
    static constexpr int Unchanged = -1;
    // Whether `value` need not show and leaves nothing to count: a value inside the bar short
    // of the next clock check. Called once a record, so one compare: positive floats order as
    // their bits do, and zero, negatives and NaN wrap round or land above the check.
    bool quiet(float value) const { return std::bit_cast<std::uint32_t>(value) - 1u < quietBelow_; }
    // The bar position to show for `value` now, or Unchanged. A plain int, not an optional:
    // on the path taken once a record, an optional costs a stall on the stack.
    int value(float value) { return quiet(value) ? Unchanged : valueAtCheck(value); }
    // value() for each whole number from `first` to `end` − 1 in turn, calling `show` with
    // each bar position to show: the quiet ones are passed over together.
    template <typename Show> void each(std::int32_t first, std::int32_t end, const Show& show) {
        for (std::int32_t next = first; next < end; ++next) {
            const auto nextValue = static_cast<float>(next);
            if (quiet(nextValue)) {
                next = std::max(next, std::min(end, quietEnd()) - 1);
                continue;
            }
            if (const int shown = valueAtCheck(nextValue); shown != Unchanged)
                show(shown);
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    // Progress values are record counts, so whole numbers: truncation is exact.
    static int toBarUnits(float value) {
        if (!(value > 0))
            return 0;
        if (value >= static_cast<float>(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        return static_cast<int>(value);
    }
    // Values past the maximum (a damaged count can make most of them so) fill the bar.
    int clampedUnits(float value) const {
        return std::clamp(toBarUnits(value), 0, std::max(maximum_, 0));
    }
    int shownNow(int units) {
        lastShown_ = Clock::now();
        shown_ = units;
        setNextClockCheck(0);
        return units;
    }
    // The first whole number that is not quiet; 0 above 2^24, where a float no longer holds
    // every whole number, one below the check may round up to it, and each is looked at.
    std::int32_t quietEnd() const {
        const auto check = std::bit_cast<float>(quietBelow_ + 1u);
        return check <= 16'777'216.0f ? static_cast<std::int32_t>(check) : 0;
    }
    void setNextClockCheck(float value) {
        quietBelow_ = value > 0 ? std::bit_cast<std::uint32_t>(value) - 1u : 0;
    }
    int valueAtCheck(float value);
    int dueAt(int units);

    std::chrono::nanoseconds frameTime_;
    int maximum_ = 100;
    float maximumValue_ = 100;
    int shown_ = 0;
    // Values rise by one a record: the clock is read again once they reach this (never
    // past the maximum, where the bar fills and shows at once).
    // Held as its bits less one; 0 when no value is quiet.
    std::uint32_t quietBelow_ = 0;
    // Values past the maximum, which a damaged count can make most of, are counted instead.
    int callsUntilClockCheck_ = 0;
    Clock::time_point lastShown_ = Clock::now();
};

} // namespace quillet::form
