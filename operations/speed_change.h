#pragma once

#include "editor_interfaces.h"
#include "road_file.h"

#include <optional>

namespace quillet {

// Writes the speed typed in the speed box (km/h) into the speed field of every primary and
// secondary record, at the positions the start-up reading found. The text is checked, the
// file's counts are checked to be still those of `state` (FileChanged if not), and the file
// is checked to hold every one of those fields, before anything is written. Returns the side
// the file shows now, as the start-up reading takes it.
std::optional<DriveSide> changeSpeed(const RoadLocation& location, const EditorState& state,
                                     EditorView& view, const NumberText& numbers,
                                     ProgressSink& progress);

} // namespace quillet
