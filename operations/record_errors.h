#pragma once

// Errors the operations raise about the record counts a file claims, with messages that say
// what is wrong with the file rather than which sum overflowed.

#include "road_error.h"
#include "road_file.h"

#include <cstdint>
#include <string>

namespace quillet {

RoadError tooManyRecords(const RoadFile& file, const std::string& table, std::int64_t count);
RoadError negativeRecordCount(const RoadFile& file, std::int32_t count);

// The same error with a sentence added about how far the operation got, and how to finish it
// once the cause is gone. A file changed by another program needs no cause gone: the editor
// reads it again and says what to do.
RoadError withProgress(const RoadError& error, const std::string& howFar,
                       const std::string& toFinish);

// How many records of a table lie wholly below `writtenBefore`, given where the first
// record's field starts and the record size.
std::int64_t recordsWrittenBefore(std::int64_t writtenBefore, std::int64_t firstFieldOffset,
                                  std::int64_t recordSize, std::int64_t recordCount);

} // namespace quillet
