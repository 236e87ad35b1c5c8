#include "speed_change.h"
#include "record_errors.h"
#include "speed_units.h"
#include "startup_reading.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <string>

namespace quillet {

namespace {

// The end of the last speed field the change will write, checking every position first.
std::int64_t lastFieldEnd(const RoadFile& file, const EditorState& state) {
    std::int64_t end = 0;
    if (state.PrimaryCount > 0) {
        const auto last =
            layout::primaryFieldPosition(state.PrimaryCount - 1, layout::PrimarySpeedOffset);
        if (!last)
            throw tooManyRecords(file, RecordTable::Primary, state.PrimaryCount);
        end = std::int64_t{*last} - 1 + layout::FieldSize;
    }
    if (state.SecondaryCount > 0) {
        const auto first = layout::secondarySpeedPosition(state.SecondaryBase, 0);
        const auto last =
            layout::secondarySpeedPosition(state.SecondaryBase, state.SecondaryCount - 1);
        if (!last)
            throw tooManyRecords(file, RecordTable::Secondary, state.SecondaryCount);
        if (!first || *first < layout::FirstPosition)
            throw negativeRecordCount(file, state.PrimaryCount);
        end = std::max(end, std::int64_t{*last} - 1 + layout::FieldSize);
    }
    return end;
}

void requireSameCounts(RoadFile& file, const EditorState& state) {
    const std::int32_t primaryNow = file.ReadInt32(layout::PrimaryCountPosition);
    if (primaryNow != state.PrimaryCount)
        throw RoadError{file.path(), errors::CountsChanged{RecordTable::Primary, primaryNow,
                                                           state.PrimaryCount}};
    const auto position = layout::secondaryCountPosition(primaryNow);
    const std::int32_t secondaryNow = position ? file.ReadInt32(*position) : state.SecondaryCount;
    if (secondaryNow != state.SecondaryCount)
        throw RoadError{file.path(), errors::CountsChanged{RecordTable::Secondary, secondaryNow,
                                                           state.SecondaryCount}};
}

// Writes `speed` into the speed field of records 0 to count − 1 of one table, `stride`
// bytes apart, reporting progress from `firstValue` on, but for the field at `keptOffset`,
// which keeps its bytes; returns the progress value after the last record. The fields go in a
// block of records at a time.
template <typename FieldPosition>
std::int32_t writeSpeeds(RoadFile& file, ProgressSink& progress, float speed,
                         std::int32_t firstValue, std::int32_t count, std::int32_t stride,
                         const FieldPosition& fieldPosition, std::int64_t keptOffset = -1) {
    // The host's float bytes are the file's: both are little-endian.
    static_assert(std::endian::native == std::endian::little);
    const auto bits = std::bit_cast<std::uint32_t>(speed);
    const auto step = static_cast<std::size_t>(stride);
    if (count <= 0)
        return firstValue;
    std::int32_t reported = 0;
    file.passRecords(
        fieldPosition(0), stride, count,
        [bits, step, keptOffset](std::int64_t offset, std::span<std::byte> records) {
            const std::int64_t kept = keptOffset - offset;
            const bool keeps = kept >= 0 && kept < static_cast<std::int64_t>(records.size());
            std::uint32_t keptBits = 0;
            if (keeps)
                std::memcpy(&keptBits, records.data() + kept, sizeof keptBits);
            for (std::size_t start = 0; start < records.size(); start += step)
                std::memcpy(records.data() + start, &bits, sizeof bits);
            if (keeps)
                std::memcpy(records.data() + kept, &keptBits, sizeof keptBits);
            // The last record's field, and none of the bytes after it.
            return std::span<const std::byte>(
                records.first(records.size() - step + layout::FieldSize));
        },
        [&](std::int32_t done) {
            progress.setEach(firstValue + reported, firstValue + done);
            reported = done;
        });
    return firstValue + count;
}

} // namespace

std::optional<DriveSide> changeSpeed(const RoadLocation& location, const EditorState& state,
                                     EditorView& view, const NumberText& numbers,
                                     ProgressSink& progress) {
    // The text first: a typing slip must not touch the file or the progress bar.
    const float speed = storedSpeedFromText(view.GetSpeedText(), numbers);

    RoadFile file(location);
    const auto total = layout::toPosition(std::int64_t{state.PrimaryCount} + state.SecondaryCount);
    if (!total)
        throw tooManyRecords(file, RecordTable::Both,
                             std::int64_t{state.PrimaryCount} + state.SecondaryCount);
    // Each table's loop runs to its count − 1, which must be a 32-bit number too.
    if (!layout::toPosition(std::int64_t{state.SecondaryCount} - 1))
        throw tooManyRecords(file, RecordTable::Secondary, state.SecondaryCount);
    // The counts the positions come from must still be the file's: the game or a tool may
    // have rewritten it since the start-up reading.
    requireSameCounts(file, state);
    const std::int64_t needed = lastFieldEnd(file, state);
    const std::int64_t length = file.length();
    // Writing past the end would grow the file with records that were never there.
    if (length < needed)
        throw RoadError{file.path(), errors::FileTooShort{length, needed}};

    if (needed > 0)
        file.requireWritable();
    // Another program may have rewritten the file with the other side since it was read.
    const std::optional<DriveSide> side = sideAtProbe(file.ReadFloat32(layout::SideProbePosition));

    // The speed the next start shows is the probe's: its field goes last, once every other is
    // on the disk, so that a run cut short anywhere leaves it, and the start, at the old speed.
    const bool probeLast = state.PrimaryCount > layout::SpeedProbeRecord;
    bool probeWritten = false;
    progress.SetMax(static_cast<float>(*total));
    progress.SetValue(0);
    try {
        const std::int32_t primaryEnd = writeSpeeds(
            file, progress, speed, 0, state.PrimaryCount, layout::PrimaryRecordSize,
            [](std::int32_t record) {
                return *layout::primaryFieldPosition(record, layout::PrimarySpeedOffset);
            },
            probeLast ? layout::SpeedProbePosition - 1 : -1);
        writeSpeeds(file, progress, speed, primaryEnd, state.SecondaryCount,
                    layout::SecondaryRecordSize, [&state](std::int32_t record) {
                        return *layout::secondarySpeedPosition(state.SecondaryBase, record);
                    });
        if (probeLast) {
            file.flush();
            file.WriteFloat32(layout::SpeedProbePosition, speed);
            probeWritten = true;
        }
        file.close();
    } catch (RoadError& error) {
        if (!error.writtenBefore)
            throw;
        const std::int64_t written = *error.writtenBefore;
        const std::int64_t primaryWritten =
            recordsWrittenBefore(written, layout::PrimaryTableOffset + layout::PrimarySpeedOffset,
                                 layout::PrimaryRecordSize, state.PrimaryCount);
        const bool probeAmongThem = probeLast && primaryWritten > layout::SpeedProbeRecord;
        error.run = {RunProgress::Operation::SpeedChange,
                     primaryWritten - (probeAmongThem && !probeWritten ? 1 : 0), state.PrimaryCount,
                     recordsWrittenBefore(written,
                                          std::int64_t{state.SecondaryBase} - 1 +
                                              layout::SecondarySpeedOffset,
                                          layout::SecondaryRecordSize, state.SecondaryCount),
                     state.SecondaryCount};
        throw;
    }
    progress.SetValue(0);
    return side;
}

} // namespace quillet
