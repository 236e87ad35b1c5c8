/*
 * Turns record indices into 1-based 32-bit file positions. Each product and sum is done in 64
 * bits, and nullopt comes back wherever a result leaves the int32 range.
 */
#include "road_layout.h"

#include <limits>

namespace quillet::layout {

std::optional<std::int32_t> toPosition(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> primaryFieldPosition(std::int32_t record, std::int32_t offsetInRecord) {
    const auto recordStart = toPosition(std::int64_t{PrimaryRecordSize} * record);
    if (!recordStart)
        return std::nullopt;
    // Record 1, offset 0: 236 + 8 + 1 = 245.
    return toPosition(std::int64_t{*recordStart} + (PrimaryTableOffset + 1) + offsetInRecord);
}

std::optional<std::int32_t> secondaryCountPosition(std::int32_t primaryCount) {
    // The secondary count sits just past the last primary record: with 6 records, 236·6 + 9 =
    // 1425.
    return primaryFieldPosition(primaryCount, 0);
}

std::optional<std::int32_t> secondaryBasePosition(std::int32_t primaryCount) {
    // One field further on: 1429 for 6 primary records.
    return primaryFieldPosition(primaryCount, FieldSize);
}

std::optional<std::int32_t> secondarySpeedPosition(std::int32_t secondaryBase,
                                                   std::int32_t record) {
    const auto firstSpeed = toPosition(std::int64_t{secondaryBase} + SecondarySpeedOffset);
    const auto recordStart = toPosition(std::int64_t{SecondaryRecordSize} * record);
    if (!firstSpeed || !recordStart)
        return std::nullopt;
    // Base 1429, record 2: 1441 + 48 = 1489.
    return toPosition(std::int64_t{*firstSpeed} + *recordStart);
}

} // namespace quillet::layout
