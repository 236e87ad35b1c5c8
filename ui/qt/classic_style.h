#pragma once

namespace quillet::ui {

// Frames with their caption set into the border, as the window's layout is drawn for.
// Windows keeps its native style, which already draws them so.
void applyClassicStyle();

} // namespace quillet::ui
