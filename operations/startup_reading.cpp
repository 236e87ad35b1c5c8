#include "startup_reading.h"
#include "record_errors.h"
#include "speed_units.h"

namespace quillet {

EditorState ReadStartupState(const RoadLocation& location, EditorView& view,
                             const NumberText& numbers) {
    RoadFile file(location);
    const float sideProbe = file.ReadFloat32(layout::SideProbePosition);
    if (sideProbe > 0)
        view.SelectRightHand();
    if (sideProbe < 0)
        view.SelectLeftHand();

    EditorState state;
    state.PrimaryCount = file.ReadInt32(layout::PrimaryCountPosition);
    const auto countPosition = layout::secondaryCountPosition(state.PrimaryCount);
    if (!countPosition)
        throw tooManyRecords(file, "primary", state.PrimaryCount);
    if (*countPosition < layout::FirstPosition)
        throw negativeRecordCount(file, state.PrimaryCount);
    state.SecondaryCount = file.ReadInt32(*countPosition);

    view.SetSpeedText(speedTextFromStored(file.ReadFloat32(layout::SpeedProbePosition), numbers));

    const auto secondaryBase = layout::secondaryBasePosition(state.PrimaryCount);
    if (!secondaryBase)
        throw tooManyRecords(file, "primary", state.PrimaryCount);
    state.SecondaryBase = *secondaryBase;
    file.close();
    return state;
}

} // namespace quillet
