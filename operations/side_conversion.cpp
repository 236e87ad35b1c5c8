#include "side_conversion.h"
#include "record_errors.h"
#include "side_records.h"

#include <algorithm>
#include <span>

namespace quillet {

namespace {

// Where a record's last side field ends, counted from the record's start.
constexpr std::int64_t RecordSideEnd = layout::LastSideOffset + layout::FieldSize;

// The side is a template argument so that the per-field test is fixed at compile time.
template <DriveSide target> constexpr bool wrongSide(float value) {
    return target == DriveSide::Left ? value > 0 : value < 0;
}

template <DriveSide target> inline void convertField(RoadFile& file, std::int32_t position) {
    const float value = file.ReadFloat32(position);
    if (wrongSide<target>(value))
        file.WriteFloat32(position, value * -1.0f); // exact: cannot overflow
}

// A record that the end of the file cuts: a field cut by the end, or past it, is never
// written, so that the file does not grow.
template <DriveSide target>
void convertCutRecord(RoadFile& file, std::int32_t recordPosition, std::int64_t fileLength) {
    for (const std::int32_t offset : layout::SideFieldOffsets)
        if (std::int64_t{recordPosition} + offset - 1 + layout::FieldSize <= fileLength)
            convertField<target>(file, recordPosition + offset);
}

template <DriveSide target>
void convertSide(const RoadLocation& location, ProgressSink& progress,
                 const std::function<void()>& beep) {
    RoadFile file(location);
    const std::int32_t count = file.ReadInt32(layout::PrimaryCountPosition);
    // The start-up refuses such a file as damaged; a click on it must not beep as done.
    if (count < 0)
        throw negativeRecordCount(file, count);
    const auto lastRecord = layout::toPosition(std::int64_t{count} - 1);
    // Every position the pass will touch is checked before anything is written, so a
    // damaged count fails here and not half-way through the file.
    if (!lastRecord ||
        (count > 0 && !layout::primaryFieldPosition(*lastRecord, layout::LastSideOffset)))
        throw tooManyRecords(file, RecordTable::Primary, count);

    const std::int64_t fileLength = file.length();
    progress.SetMax(static_cast<float>(*lastRecord));
    progress.SetValue(0);
    // The records whose side fields all lie inside the file, then the one the file's end may
    // cut; past the end there is nothing to convert, and only the progress goes on.
    const std::int64_t room = fileLength - layout::PrimaryTableOffset - RecordSideEnd;
    const auto whole = static_cast<std::int32_t>(
        std::min<std::int64_t>(count, room < 0 ? 0 : room / layout::PrimaryRecordSize + 1));
    const std::int64_t cutOffset =
        layout::PrimaryTableOffset + std::int64_t{layout::PrimaryRecordSize} * whole;
    try {
        // Each record is reported once its block is done, the last with the last block.
        std::int32_t reported = 0;
        file.passRecords(
            layout::PrimaryTableOffset + 1, layout::PrimaryRecordSize, whole,
            [](std::int64_t, std::span<std::byte> block) {
                return side_records::convertRecords<target>(block);
            },
            [&](std::int32_t done) {
                progress.setEach(reported, done);
                reported = done;
            });
        if (whole < count && cutOffset < fileLength) {
            progress.SetValue(static_cast<float>(whole));
            // A record below the count: its fields' positions were checked above.
            convertCutRecord<target>(file, static_cast<std::int32_t>(cutOffset + 1), fileLength);
            progress.setEach(whole + 1, count);
        } else {
            progress.setEach(whole, count);
        }
        file.close();
    } catch (RoadError& error) {
        if (!error.writtenBefore)
            throw;
        const std::int64_t done = recordsWrittenBefore(
            *error.writtenBefore, layout::PrimaryTableOffset + layout::LastSideOffset,
            layout::PrimaryRecordSize, count);
        error.run = {target == DriveSide::Left ? RunProgress::Operation::LeftHand
                                               : RunProgress::Operation::RightHand,
                     done, count};
        throw;
    }
    progress.SetValue(0);
    beep();
}

} // namespace

void ConvertToLeftHand(const RoadLocation& location, ProgressSink& progress,
                       const std::function<void()>& beep) {
    convertSide<DriveSide::Left>(location, progress, beep);
}

void ConvertToRightHand(const RoadLocation& location, ProgressSink& progress,
                        const std::function<void()>& beep) {
    convertSide<DriveSide::Right>(location, progress, beep);
}

} // namespace quillet
