/*
 * The default setEach makes one SetValue call per value from first to end − 1, and none when end ≤
 * first.
 */
#include "editor_interfaces.h"

namespace quillet {

void ProgressSink::setEach(std::int32_t first, std::int32_t end) {
    for (std::int32_t value = first; value < end; ++value)
        SetValue(static_cast<float>(value));
}

} // namespace quillet
