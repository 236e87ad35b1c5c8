#include "progress_run.h"

namespace quillet {

void reportEach(ProgressSink& progress, std::int32_t first, std::int32_t end) {
    for (std::int32_t value = first; value < end; ++value)
        progress.SetValue(static_cast<float>(value));
}

} // namespace quillet
