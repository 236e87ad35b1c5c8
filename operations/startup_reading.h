#pragma once

#include "editor_interfaces.h"
#include "road_file.h"

#include <optional>

namespace quillet {

// The side a side probe shows: none for zero, nor for a value that is not a number.
std::optional<DriveSide> sideAtProbe(float probe);

// Reads the file's side, speed and record counts into the window before it is shown.
// A file that shows a side gets that side's button selected, which runs its conversion
// while this reading's own handle stays open.
EditorState readStartupState(const RoadLocation& location, EditorView& view,
                             const NumberText& numbers);

} // namespace quillet
