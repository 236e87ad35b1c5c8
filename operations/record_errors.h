#pragma once

// The errors the operations raise about the record counts a file claims, and how far a failed
// run got.

#include "road_error.h"
#include "road_file.h"

#include <cstdint>

namespace quillet {

inline RoadError tooManyRecords(const RoadFile& file, RecordTable table, std::int64_t count) {
    return {file.path(), errors::TooManyRecords{table, count}};
}

inline RoadError negativeRecordCount(const RoadFile& file, std::int32_t count) {
    return {file.path(), errors::NegativeCount{count}};
}

// How many records of a table lie wholly below `writtenBefore`, given where the first
// record's field starts and the record size.
std::int64_t recordsWrittenBefore(std::int64_t writtenBefore, std::int64_t firstFieldOffset,
                                  std::int64_t recordSize, std::int64_t recordCount);

} // namespace quillet
