#include "throttled_bar.h"

namespace quillet::form {

// Shows a value through the throttle, the same path SetValue takes inline.
void ThrottledBar::showIfDue(float value) {
    if (const int shown = throttle_.value(value); shown != ProgressThrottle::Unchanged)
        show(shown);
}

} // namespace quillet::form
