#include "side_conversion.h"
#include "record_errors.h"

namespace quillet {

namespace {

enum class Side { Left, Right };

// Where a record's last side field ends, counted from the record's start.
constexpr std::int64_t RecordSideEnd = layout::LastSideOffset + layout::FieldSize;

// The side is a template argument so that the per-field test is fixed at compile time.
template <Side target> inline void convertField(RoadFile& file, std::int32_t position) {
    const float value = file.ReadFloat32(position);
    if (target == Side::Left ? value > 0 : value < 0)
        file.WriteFloat32(position, value * -1.0f); // exact: cannot overflow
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
        for (std::int32_t record = 0; record < count; ++record) {
            progress.SetValue(static_cast<float>(record));
            // Cannot overflow: the last record's last field was checked above.
            const std::int32_t recordPosition =
                layout::PrimaryTableOffset + 1 + layout::PrimaryRecordSize * record;
            if (std::int64_t{recordPosition} - 1 + RecordSideEnd <= fileLength) {
#pragma GCC unroll 16
                for (const std::int32_t offset : layout::SideFieldOffsets)
                    convertField<target>(file, recordPosition + offset);
                continue;
            }
            // The file ends inside this record or before it: a field cut by the end, or past
            // it, is never written, so that the file does not grow.
            if (recordPosition - 1 >= fileLength)
                continue;
            for (const std::int32_t offset : layout::SideFieldOffsets)
                if (std::int64_t{recordPosition} + offset - 1 + layout::FieldSize <= fileLength)
                    convertField<target>(file, recordPosition + offset);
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
