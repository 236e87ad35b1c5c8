/*
 * Turns the byte offset a failed write reached into a count of records whose field was wholly
 * written.
 */
#include "record_errors.h"

#include <algorithm>

namespace quillet {

std::int64_t recordsWrittenBefore(std::int64_t writtenBefore, std::int64_t firstFieldOffset,
                                  std::int64_t recordSize, std::int64_t recordCount) {
    const std::int64_t firstFieldEnd = firstFieldOffset + layout::FieldSize;
    if (recordCount <= 0 || writtenBefore < firstFieldEnd)
        return 0;
    // Example: a first field ending at 14, records of 20 bytes and writtenBefore 54 give (54 − 14)
    // / 20 + 1 = 3, capped at recordCount.
    return std::min(recordCount, (writtenBefore - firstFieldEnd) / recordSize + 1);
}

} // namespace quillet
