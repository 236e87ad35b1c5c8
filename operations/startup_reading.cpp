#include "startup_reading.h"
#include "record_errors.h"
#include "speed_units.h"

namespace quillet {

std::optional<DriveSide> sideAtProbe(float probe) {
    if (probe > 0)
        return DriveSide::Right;
    if (probe < 0)
        return DriveSide::Left;
    return std::nullopt;
}

EditorState readStartupState(const RoadLocation& location, EditorView& view,
                             const NumberText& numbers) {
    // Only read through: the conversion that the probe's side sets off opens a handle of its own
    // to change the file.
    RoadFile file(location, FileUse::Reading);
    const float sideProbe = file.ReadFloat32(layout::SideProbePosition);
    if (sideProbe > 0)
        view.SelectRightHand();
    if (sideProbe < 0)
        view.SelectLeftHand();

    EditorState state;
    state.PrimaryCount = file.ReadInt32(layout::PrimaryCountPosition);
    // Every negative count puts the secondary count before the file's start, or past the
    // 32-bit range; either way the count itself is what is wrong.
    if (state.PrimaryCount < 0)
        throw negativeRecordCount(file, state.PrimaryCount);
    const auto countPosition = layout::secondaryCountPosition(state.PrimaryCount);
    if (!countPosition)
        throw tooManyRecords(file, RecordTable::Primary, state.PrimaryCount);
    state.SecondaryCount = file.ReadInt32(*countPosition);

    view.SetSpeedText(speedTextFromStored(file.ReadFloat32(layout::SpeedProbePosition), numbers));

    const auto secondaryBase = layout::secondaryBasePosition(state.PrimaryCount);
    if (!secondaryBase)
        throw tooManyRecords(file, RecordTable::Primary, state.PrimaryCount);
    state.SecondaryBase = *secondaryBase;
    file.close();
    return state;
}

} // namespace quillet
