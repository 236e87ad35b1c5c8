#pragma once

#include "editor_interfaces.h"
#include "progress_throttle.h"

#include <cstdint>

namespace quillet::form {

// ProgressSink over a window's progress bar, showing only the values the throttle lets
// through; each window says how its bar takes a range and shows a position.
class ThrottledBar : public ProgressSink {
public:
    void SetMax(float maximum) final {
        setRange(throttle_.setMax(maximum));
        show(0);
    }
    void SetValue(float value) final {
        if (const int shown = throttle_.value(value); shown != ProgressThrottle::Unchanged)
            show(shown);
    }
    // Of values reported together, only the last could show before the next.
    void setEach(std::int32_t first, std::int32_t end) final {
        if (first < end)
            SetValue(static_cast<float>(end - 1));
    }

protected:
    // The bar runs from 0 to `maximum`.
    virtual void setRange(int maximum) = 0;
    // Puts the bar at `position` and lets paint and system events through.
    virtual void show(int position) = 0;

private:
    ProgressThrottle throttle_;
};

} // namespace quillet::form
