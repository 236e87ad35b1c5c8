#include "fonts.h"
#include "win32_text.h"

#include <array>
#include <cmath>
#include <cwchar>
#include <string>

namespace quillet::win32 {

namespace {

// Whether the system has `face` itself, not a substitute, with outlines that can be scaled and
// made bold. A face may be TrueType and still hold only bitmaps of a few sizes, as Wine's own
// "MS Sans Serif" does: asked for bold or for another size, it stays as it is.
bool hasOutlines(HDC dc, const std::wstring& face) {
    LOGFONTW wanted{};
    wanted.lfHeight = -32;
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    const FontHandle font(::CreateFontIndirectW(&wanted));
    const Selection selected(dc, font.get());
    std::array<wchar_t, LF_FACESIZE> found{};
    ::GetTextFaceW(dc, static_cast<int>(found.size()), found.data());
    if (::lstrcmpiW(found.data(), face.c_str()) != 0)
        return false;
    GLYPHMETRICS metrics{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const DWORD outline = ::GetGlyphOutlineW(dc, L'T', GGO_NATIVE, &metrics, 0, nullptr, &identity);
    return outline != GDI_ERROR && outline > 0;
}

std::wstring availableFace(const form::Font& font) {
    HDC screen = ::GetDC(nullptr);
    std::wstring chosen;
    for (const std::string_view face : font.faces) {
        if (hasOutlines(screen, toUtf16(face))) {
            chosen = toUtf16(face);
            break;
        }
    }
    ::ReleaseDC(nullptr, screen);
    return chosen;
}

} // namespace

FontHandle makeFont(const form::Font& font, int dpi) {
    static const std::wstring captionFace = availableFace(form::CaptionFont);
    static const std::wstring defaultFace = availableFace(form::DefaultFont);
    LOGFONTW description{};
    // Sized in points, so that the text grows with the screen's dots per inch.
    description.lfHeight = -static_cast<LONG>(std::lround(font.points * dpi / 72.0));
    description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    description.lfCharSet = static_cast<BYTE>(font.characterSet);
    const std::wstring& face = &font == &form::CaptionFont ? captionFace : defaultFace;
    std::wcsncpy(description.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return FontHandle(::CreateFontIndirectW(&description));
}

} // namespace quillet::win32
