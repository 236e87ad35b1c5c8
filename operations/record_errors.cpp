#include "record_errors.h"

#include <algorithm>

namespace quillet {

RoadError tooManyRecords(const RoadFile& file, const std::string& table, std::int64_t count) {
    return RoadError(ErrorKind::Overflow,
                     displayPath(file.path()) + " says it holds " + std::to_string(count) + " " +
                         table + " records, " +
                         (count < 0 ? "a negative count" : "more than a road file can address") +
                         ". The file is damaged or not a road file; nothing was changed.");
}

RoadError negativeRecordCount(const RoadFile& file, std::int32_t count) {
    return RoadError(ErrorKind::BadPosition,
                     displayPath(file.path()) + " says it holds " + std::to_string(count) +
                         " primary records, which cannot be. The file is damaged or not a "
                         "road file.");
}

RoadError withProgress(const RoadError& error, const std::string& howFar,
                       const std::string& toFinish) {
    std::string message = std::string(error.what()) + " " + howFar;
    if (error.kind() != ErrorKind::FileChanged)
        message += " " + toFinish;
    return RoadError(error.kind(), message, error.writtenBefore());
}

std::int64_t recordsWrittenBefore(std::int64_t writtenBefore, std::int64_t firstFieldOffset,
                                  std::int64_t recordSize, std::int64_t recordCount) {
    const std::int64_t firstFieldEnd = firstFieldOffset + layout::FieldSize;
    if (recordCount <= 0 || writtenBefore < firstFieldEnd)
        return 0;
    return std::min(recordCount, (writtenBefore - firstFieldEnd) / recordSize + 1);
}

} // namespace quillet
