#pragma once

#include "form_description.h"
#include "gdi_objects.h"

namespace quillet::win32 {

// `font` at `dpi`, in the first of its faces that the system has with outlines: a bitmap
// face, as the original is on Windows, would neither scale with the screen nor turn bold.
FontHandle makeFont(const form::Font& font, int dpi);

} // namespace quillet::win32
