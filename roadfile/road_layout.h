#pragma once

// Where the fields Quillet owns lie in "road.bin". Everything else in the file belongs to the
// program that reads it and is never touched.
//
// Offsets are 0-based; the access layer addresses the file by 1-based positions
// (position = offset + 1), and every position is 32-bit signed, as the file's owner computes it.

#include <array>
#include <cstdint>
#include <optional>

namespace quillet {
// The side of the road traffic drives on: a positive side field belongs to right-hand drive,
// a negative one to left-hand drive.
enum class DriveSide { Left, Right };
} // namespace quillet

namespace quillet::layout {

inline constexpr std::int32_t FieldSize = 4;
inline constexpr std::int32_t FirstPosition = 1;

inline constexpr std::int32_t HeaderWordOffset = 0;
inline constexpr std::int32_t PrimaryCountOffset = 4;
inline constexpr std::int32_t PrimaryTableOffset = 8;
inline constexpr std::int32_t PrimaryRecordSize = 236;
inline constexpr std::int32_t SecondaryRecordSize = 24;

inline constexpr std::int32_t PrimarySpeedOffset = 16;
inline constexpr std::int32_t SecondarySpeedOffset = 12;

inline constexpr std::int32_t SideGroupCount = 4;
inline constexpr std::int32_t SideFieldsPerGroup = 4;
inline constexpr std::int32_t FirstSideOffset = 52;
inline constexpr std::int32_t SideGroupStride = 52;
inline constexpr std::int32_t SideFieldStride = 8;
inline constexpr std::int32_t SideFieldCount = SideGroupCount * SideFieldsPerGroup;

// The sixteen lateral fields of a primary record, in the order they are visited.
inline constexpr std::array<std::int32_t, SideFieldCount> SideFieldOffsets = [] {
    std::array<std::int32_t, SideFieldCount> offsets{};
    for (std::int32_t group = 0; group < SideGroupCount; ++group)
        for (std::int32_t field = 0; field < SideFieldsPerGroup; ++field)
            offsets[static_cast<std::size_t>(group) * SideFieldsPerGroup +
                    static_cast<std::size_t>(field)] =
                FirstSideOffset + SideGroupStride * group + SideFieldStride * field;
    return offsets;
}();
inline constexpr std::int32_t LastSideOffset = SideFieldOffsets.back();

inline constexpr std::int32_t PrimaryCountPosition = PrimaryCountOffset + 1;

// The start-up reading takes the side and the speed from two fixed records, whatever the counts.
inline constexpr std::int32_t SideProbeRecord = 1;
inline constexpr std::int32_t SideProbeField = 3;
inline constexpr std::int32_t SpeedProbeRecord = 3;
inline constexpr std::int32_t SideProbePosition =
    PrimaryTableOffset + PrimaryRecordSize * SideProbeRecord + SideFieldOffsets[SideProbeField] + 1;
inline constexpr std::int32_t SpeedProbePosition =
    PrimaryTableOffset + PrimaryRecordSize * SpeedProbeRecord + PrimarySpeedOffset + 1;
static_assert(SideProbePosition == 321 && SpeedProbePosition == 733);

// Stored speed times this is km/h.
inline constexpr double SpeedScale = 2.9;

// Positions as 32-bit checked arithmetic gives them; nullopt where a step overflows.
// Each step is done in 64 bits and range-checked: the terms never change sign, so a
// final check catches every intermediate overflow as well.
std::optional<std::int32_t> toPosition(std::int64_t value);

// 236·record + offsetInRecord + 9: a field of primary record `record`.
std::optional<std::int32_t> primaryFieldPosition(std::int32_t record, std::int32_t offsetInRecord);
// 236·primaryCount + 9: where the secondary count is stored.
std::optional<std::int32_t> secondaryCountPosition(std::int32_t primaryCount);
// 236·primaryCount + 13: the first byte of the secondary table.
std::optional<std::int32_t> secondaryBasePosition(std::int32_t primaryCount);
// (secondaryBase + 12) + 24·record: the speed of secondary record `record`.
std::optional<std::int32_t> secondarySpeedPosition(std::int32_t secondaryBase, std::int32_t record);

} // namespace quillet::layout
