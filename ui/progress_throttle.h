#pragma once

#include <chrono>

namespace quillet::form {

// Decides which progress values a window shows. An operation reports far more often than a
// screen can show: a value inside the bar shows about 60 times a second at most, while the
// start, the drop back to 0 and the value that fills the bar always show.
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
    // The bar position to show for `value` now, or Unchanged. Values past the maximum (a
    // damaged count can make most of them so) fill the bar; zero, negatives and NaN empty it.
    int value(float value);

private:
    using Clock = std::chrono::steady_clock;

    std::chrono::nanoseconds frameTime_;
    int maximum_ = 100;
    int shown_ = 0;
    Clock::time_point lastShown_ = Clock::now();
};

} // namespace quillet::form
