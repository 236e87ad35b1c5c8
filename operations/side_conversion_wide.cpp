// Built with AVX2: only ever called on a processor that has it.
#include "side_records.h"

namespace quillet::side_records {

RunConverter wideRunConverter(Side target) {
    return target == Side::Left ? &convertRun<Side::Left, 8> : &convertRun<Side::Right, 8>;
}

} // namespace quillet::side_records
