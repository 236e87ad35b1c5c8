#pragma once

#include "editor_interfaces.h"

#include <cstdint>

namespace quillet {

// Reports every value from `first` to `end` − 1, one a record, for records that need nothing
// else: those past the end of the file, which a damaged count can make millions of.
void reportEach(ProgressSink& progress, std::int32_t first, std::int32_t end);

} // namespace quillet
