/*
 * Draws the two controls a themed Windows would colour its own way. Frames are subclassed so that
 * each paint draws an etched border with the caption over a button-face strip. The green button is
 * owner-drawn from its DRAWITEMSTRUCT. A frame keeps a pointer to its form::Control entry as
 * subclass data, so that entry must outlive the window.
 */
#include "drawing.h"
#include "win32_text.h"

#include <commctrl.h>

#include <string>

namespace quillet::win32 {

namespace {

// `pixels` at 96 dots per inch, scaled as the caption's font was: it is 8.25 points, 11 pixels
// high at 96 dots per inch, and grows with the screen.
int scaled(int pixels, HFONT captionFont) {
    LOGFONTW font{};
    ::GetObjectW(captionFont, sizeof font, &font);
    // Example: a caption font 22 pixels high (lfHeight -22) turns 6 into 12; the sign is dropped
    // because a negative height gives the character height.
    return ::MulDiv(pixels, font.lfHeight < 0 ? -font.lfHeight : font.lfHeight, 11);
}

void paintFrame(HWND frame, HDC dc, const form::Control& entry) {
    RECT rect;
    ::GetClientRect(frame, &rect);
    const std::wstring caption = windowText(frame);
    const auto captionFont = reinterpret_cast<HFONT>(::SendMessageW(frame, WM_GETFONT, 0, 0));
    const Selection font(dc, captionFont);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    RECT border = rect;
    // The border starts half a text line down so that the caption sits across its top edge.
    border.top += extent.cy / 2;
    ::DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);
    const int indent = scaled(6, captionFont);
    const int gap = scaled(2, captionFont);
    // The strip spans the caption plus a gap on each side and is filled with the face colour,
    // hiding the border under the caption.
    RECT label{rect.left + indent, rect.top, rect.left + indent + extent.cx + 2 * gap,
               rect.top + extent.cy};
    ::FillRect(dc, &label, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc,
                   entry.textColour ? colourRef(*entry.textColour) : ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &label,
                DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT CALLBACK frameProcedure(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR entry) {
    // The subclass data is the entry that drawFrameAsDescribed registered.
    const auto& control = *reinterpret_cast<const form::Control*>(entry);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(frame, &paint);
        paintFrame(frame, dc, control);
        ::EndPaint(frame, &paint);
        return 0;
    }
    // WM_PRINTCLIENT brings its device context in wParam, so a printed frame gets the same picture
    // as a painted one.
    case WM_PRINTCLIENT: paintFrame(frame, reinterpret_cast<HDC>(wParam), control); return 0;
    case WM_ERASEBKGND: return 1; // the window's own background shows through
    default: return ::DefSubclassProc(frame, message, wParam, lParam);
    }
}

} // namespace

COLORREF colourRef(const form::Rgb& rgb) {
    return RGB(rgb.red, rgb.green, rgb.blue);
}

// Subclass id 0: a second call for the same frame replaces the entry it draws from.
void drawFrameAsDescribed(HWND frame, const form::Control& entry) {
    ::SetWindowSubclass(frame, frameProcedure, 0, reinterpret_cast<DWORD_PTR>(&entry));
}

void drawColouredButton(const DRAWITEMSTRUCT& item, const form::Control& entry, HFONT font,
                        int dpi) {
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool focused = item.itemState & ODS_FOCUS;
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    // A pressed button takes the pressed green; otherwise the entry's face colour is used, which
    // it must have.
    const BrushHandle face(
        ::CreateSolidBrush(colourRef(pressed ? form::ChangeGreenPressed : *entry.faceColour)));
    ::FillRect(dc, &rect, face.get());
    if (focused) {
        // The dark outline Windows gives the button that Enter or Space would press.
        ::FrameRect(dc, &rect, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ::InflateRect(&rect, -1, -1);
    }
    ::DrawEdge(dc, &rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);

    const std::wstring caption = windowText(item.hwndItem);
    RECT textRect = rect;
    // The text moves a pixel down and right when pressed, to match the sunken edge.
    if (pressed)
        ::OffsetRect(&textRect, 1, 1);
    const Selection selected(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focused) {
        // Example: at 192 dots per inch the focus rectangle sits 6 pixels inside the edge.
        const int inset = ::MulDiv(3, dpi, 96);
        ::InflateRect(&rect, -inset, -inset);
        ::DrawFocusRect(dc, &rect);
    }
}

} // namespace quillet::win32
