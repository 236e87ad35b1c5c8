#pragma once

#include "form_description.h"
#include "gdi_objects.h"

namespace quillet::win32 {

COLORREF colourRef(const form::Rgb& rgb);

// Draws `frame` itself from now on: an etched border with the caption set into it, in the
// caption colour of `entry`. A themed group box, and Wine's, draw the caption in a colour of
// their own whatever the window asks for.
void drawFrameAsDescribed(HWND frame, const form::Control& entry);

// An owner-drawn push button in the face colour of `entry`: a themed push button ignores
// every colour it is given.
void drawColouredButton(const DRAWITEMSTRUCT& item, const form::Control& entry, HFONT font,
                        int dpi);

} // namespace quillet::win32
