#include "side_conversion.h"
#include "record_errors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

namespace quillet {

namespace {

enum class Side { Left, Right };

// Where a record's last side field ends, counted from the record's start.
constexpr std::int64_t RecordSideEnd = layout::LastSideOffset + layout::FieldSize;

// A sign flip is exactly v × −1 for every value the tests let through (no zero, no NaN).
constexpr std::uint32_t SignBit = 0x8000'0000u;

// The side is a template argument so that the per-field test is fixed at compile time.
template <Side target> constexpr bool wrongSide(float value) {
    return target == Side::Left ? value > 0 : value < 0;
}

template <Side target> inline void convertField(RoadFile& file, std::int32_t position) {
    const float value = file.ReadFloat32(position);
    if (wrongSide<target>(value))
        file.WriteFloat32(position, value * -1.0f); // exact: cannot overflow
}

// The sixteen fields of one record that lies wholly inside the file and the window. Most
// records of a file already have the side asked for: the test for that is kept free of
// branches and writes, so that the compiler can make straight-line code of it.
template <Side target> inline void convertRecord(RoadFile& file, std::byte* record) {
    std::array<std::uint32_t, layout::SideFieldCount> bits;
    std::array<bool, layout::SideFieldCount> wrong;
    bool anyWrong = false;
#pragma GCC unroll 16
    for (std::size_t field = 0; field < bits.size(); ++field) {
        bits[field] = RoadFile::load(record + layout::SideFieldOffsets[field]);
        wrong[field] = wrongSide<target>(std::bit_cast<float>(bits[field]));
        anyWrong |= wrong[field];
    }
    if (!anyWrong)
        return;
#pragma GCC unroll 16
    for (std::size_t field = 0; field < bits.size(); ++field) {
        std::byte* at = record + layout::SideFieldOffsets[field];
        RoadFile::store(at, bits[field] ^ (wrong[field] ? SignBit : 0u));
        file.MarkChangedIf(at, wrong[field]);
    }
    file.MarkWritten(record + layout::FirstSideOffset, record + RecordSideEnd);
}

// A record that the end of the file cuts, or that lies past it: a field cut by the end, or
// past it, is never written, so that the file does not grow.
template <Side target>
void convertCutRecord(RoadFile& file, std::int32_t recordPosition, std::int64_t fileLength) {
    if (recordPosition - 1 >= fileLength)
        return;
    for (const std::int32_t offset : layout::SideFieldOffsets)
        if (std::int64_t{recordPosition} + offset - 1 + layout::FieldSize <= fileLength)
            convertField<target>(file, recordPosition + offset);
}

template <Side target>
void convertSide(const RoadLocation& location, ProgressSink& progress,
                 const std::function<void()>& beep) {
    RoadFile file(location);
    const std::int32_t count = file.ReadInt32(layout::PrimaryCountPosition);
    const auto lastRecord = layout::toPosition(std::int64_t{count} - 1);
    // Every position the pass will touch is checked before anything is written, so a
    // damaged count fails here and not half-way through the file.
    if (!lastRecord ||
        (count > 0 && !layout::primaryFieldPosition(*lastRecord, layout::LastSideOffset)))
        throw tooManyRecords(file, "primary", count);

    const std::int64_t fileLength = file.length();
    const std::string sideName = target == Side::Left ? "left-hand" : "right-hand";
    progress.SetMax(static_cast<float>(*lastRecord));
    progress.SetValue(0);
    try {
        std::int32_t record = 0;
        while (record < count) {
            // Cannot overflow: the last record's last field was checked above.
            const std::int32_t recordPosition =
                layout::PrimaryTableOffset + 1 + layout::PrimaryRecordSize * record;
            // Records from this one on whose side fields all lie inside the file.
            const std::int64_t room = fileLength - (recordPosition - 1) - RecordSideEnd;
            const std::int64_t wholeInFile = room < 0 ? 0 : room / layout::PrimaryRecordSize + 1;
            const std::span<std::byte> run =
                wholeInFile > 0 ? file.Records(recordPosition, layout::PrimaryRecordSize,
                                               static_cast<std::int32_t>(std::min<std::int64_t>(
                                                   count - record, wholeInFile)))
                                : std::span<std::byte>{};
            if (run.empty()) {
                progress.SetValue(static_cast<float>(record));
                if (wholeInFile > 0)
                    for (const std::int32_t offset : layout::SideFieldOffsets)
                        convertField<target>(file, recordPosition + offset);
                else
                    convertCutRecord<target>(file, recordPosition, fileLength);
                ++record;
                continue;
            }
            for (std::size_t start = 0; start < run.size();
                 start += layout::PrimaryRecordSize, ++record) {
                progress.SetValue(static_cast<float>(record));
                convertRecord<target>(file, run.data() + start);
            }
        }
        file.close();
    } catch (const RoadError& error) {
        if (!error.writtenBefore())
            throw;
        const std::int64_t done = recordsWrittenBefore(
            *error.writtenBefore(), layout::PrimaryTableOffset + layout::LastSideOffset,
            layout::PrimaryRecordSize, count);
        throw withProgress(error, "The first " + std::to_string(done) + " of " +
                                      std::to_string(count) + " records were converted to " +
                                      sideName +
                                      " drive; the rest were not, or only in part. Choose the "
                                      "side again once the cause is fixed to finish.");
    }
    progress.SetValue(0);
    beep();
}

} // namespace

void ConvertToLeftHand(const RoadLocation& location, ProgressSink& progress,
                       const std::function<void()>& beep) {
    convertSide<Side::Left>(location, progress, beep);
}

void ConvertToRightHand(const RoadLocation& location, ProgressSink& progress,
                        const std::function<void()>& beep) {
    convertSide<Side::Right>(location, progress, beep);
}

} // namespace quillet
