#include "speed_change.h"
#include "record_errors.h"
#include "speed_units.h"

#include <algorithm>

namespace quillet {

namespace {

// The end of the last speed field the change will write, checking every position first.
std::int64_t lastFieldEnd(const RoadFile& file, const EditorState& state) {
    std::int64_t end = 0;
    if (state.PrimaryCount > 0) {
        const auto last =
            layout::primaryFieldPosition(state.PrimaryCount - 1, layout::PrimarySpeedOffset);
        if (!last)
            throw tooManyRecords(file, "primary", state.PrimaryCount);
        end = std::int64_t{*last} - 1 + layout::FieldSize;
    }
    if (state.SecondaryCount > 0) {
        const auto first = layout::secondarySpeedPosition(state.SecondaryBase, 0);
        const auto last =
            layout::secondarySpeedPosition(state.SecondaryBase, state.SecondaryCount - 1);
        if (!last)
            throw tooManyRecords(file, "secondary", state.SecondaryCount);
        if (!first || *first < layout::FirstPosition)
            throw negativeRecordCount(file, state.PrimaryCount);
        end = std::max(end, std::int64_t{*last} - 1 + layout::FieldSize);
    }
    return end;
}

} // namespace

void ChangeSpeed(const RoadLocation& location, const EditorState& state, EditorView& view,
                 const NumberText& numbers, ProgressSink& progress) {
    // The text first: a typing slip must not touch the file or the progress bar.
    const float speed = storedSpeedFromText(view.GetSpeedText(), numbers);

    RoadFile file(location);
    const auto total = layout::toPosition(std::int64_t{state.PrimaryCount} + state.SecondaryCount);
    if (!total)
        throw tooManyRecords(file, "primary and secondary",
                             std::int64_t{state.PrimaryCount} + state.SecondaryCount);
    const std::int64_t needed = lastFieldEnd(file, state);
    const std::int64_t length = file.length();
    // Writing past the end would grow the file with records that were never there.
    if (length < needed)
        throw RoadError(ErrorKind::FileTooShort,
                        displayPath(file.path()) + " is " + std::to_string(length) +
                            " bytes long, but its " + std::to_string(state.PrimaryCount) +
                            " primary and " + std::to_string(state.SecondaryCount) +
                            " secondary records need " + std::to_string(needed) +
                            " bytes. The file is truncated, damaged or was changed since "
                            "Quillet started; nothing was changed.");

    progress.SetMax(static_cast<float>(*total));
    progress.SetValue(0);
    try {
        std::int32_t primary = 0;
        for (; primary < state.PrimaryCount; ++primary) {
            progress.SetValue(static_cast<float>(primary));
            file.WriteFloat32(*layout::primaryFieldPosition(primary, layout::PrimarySpeedOffset),
                              speed);
        }
        for (std::int32_t secondary = 0; secondary < state.SecondaryCount; ++secondary) {
            progress.SetValue(static_cast<float>(primary + secondary));
            file.WriteFloat32(*layout::secondarySpeedPosition(state.SecondaryBase, secondary),
                              speed);
        }
        file.close();
    } catch (const RoadError& error) {
        if (!error.writtenBefore())
            throw;
        const std::int64_t written = *error.writtenBefore();
        const std::int64_t primaryDone =
            recordsWrittenBefore(written, layout::PrimaryTableOffset + layout::PrimarySpeedOffset,
                                 layout::PrimaryRecordSize, state.PrimaryCount);
        const std::int64_t secondaryDone = recordsWrittenBefore(
            written, std::int64_t{state.SecondaryBase} - 1 + layout::SecondarySpeedOffset,
            layout::SecondaryRecordSize, state.SecondaryCount);
        throw withProgress(error,
                           "The new speed was written to the first " + std::to_string(primaryDone) +
                               " of " + std::to_string(state.PrimaryCount) +
                               " primary records and the first " + std::to_string(secondaryDone) +
                               " of " + std::to_string(state.SecondaryCount) +
                               " secondary records. Click Change again once the cause "
                               "is fixed to finish.");
    }
    progress.SetValue(0);
}

} // namespace quillet
