/*
 * Builds and runs the program's one window from the form description. The constructor registers
 * the window class once, creates the window, creates its controls in creation order and lays them
 * out for the window's DPI. windowProcedure finds the Form1 behind each message through
 * GWLP_USERDATA, which is set at WM_NCCREATE and cleared at WM_NCDESTROY; onMessage then hands
 * commands, colours, owner drawing, DPI changes and closing to member handlers. controls_ is
 * indexed like form::Controls, and control() and describe() translate between entries and handles
 * through that index. Clicks reach the editor through the named handlers, and the editor answers
 * through showSide, setSpeedText and speedText.
 */
#include "form1.h"
#include "drawing.h"
#include "fonts.h"
#include "win32_text.h"

#include <commctrl.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace quillet::win32 {

namespace {

constexpr wchar_t WindowClass[] = L"QuilletForm1";
// Each control's ID is this plus its index in form::Controls, so index 2 gets 102. describe()
// finds a control by its handle, not by this ID.
constexpr int FirstControlId = 100;
constexpr int IconResource = 1;
// A fixed single border with the system menu and its close box, and nothing to resize.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD WindowExStyle = 0;

// Reads GetLastError, so it must be built straight after the failing call, before another API call
// can overwrite the code.
std::system_error windowError() {
    return std::system_error(static_cast<int>(::GetLastError()), std::system_category());
}

// The width and height are converted on their own and added to the converted corner, so a
// control's pixel size does not depend on where it stands.
RECT pixels(const form::Rect& twips, int dpi) {
    const int left = form::toPixels(twips.left, dpi);
    const int top = form::toPixels(twips.top, dpi);
    return {left, top, left + form::toPixels(twips.width, dpi),
            top + form::toPixels(twips.height, dpi)};
}

struct WindowKind {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

// A read-only text box gets no sunken client edge, so it looks like text on the form rather than a
// field to type in.
WindowKind windowKind(const form::Control& entry) {
    switch (entry.kind) {
    case form::Kind::Frame: return {L"BUTTON", BS_GROUPBOX, 0};
    case form::Kind::TextBox:
        return {L"EDIT",
                static_cast<DWORD>(ES_AUTOHSCROLL | (entry.centred ? ES_CENTER : ES_LEFT) |
                                   (entry.readOnly ? ES_READONLY : 0)),
                entry.readOnly ? 0u : static_cast<DWORD>(WS_EX_CLIENTEDGE)};
    case form::Kind::PushButton:
        // Drawn here: a themed push button ignores every colour it is given.
        return {L"BUTTON", static_cast<DWORD>(entry.faceColour ? BS_OWNERDRAW : BS_PUSHBUTTON), 0};
    case form::Kind::Label: return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case form::Kind::OptionButton:
        // Automatic, so that the arrow keys click it as in any dialog; which button is
        // selected is the window's to say (see showSide).
        return {L"BUTTON", BS_AUTORADIOBUTTON, 0};
    case form::Kind::ProgressBar: return {PROGRESS_CLASSW, 0, 0};
    }
    // Reached only for a kind value outside the cases above; such an entry becomes an empty static
    // control.
    return {L"STATIC", 0, 0};
}

} // namespace

// editor_ keeps references to numbers_ and to this window. numbers_ is declared before editor_, so
// it is built first. Empty services fall back to the message box and MessageBeep.
Form1::Form1(RoadLocation location, Services services, DpiSource dpiSource)
    : editor_(std::move(location), *this, numbers_), dpiSource_(dpiSource),
      reportError_(services.reportError ? std::move(services.reportError) : showError),
      beep_(services.beep ? std::move(services.beep) : [] { ::MessageBeep(MB_OK); }),
      quitOnDestroy_(services.quitOnDestroy) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // Runs once per process, and every later Form1 reuses its result, so a failed registration
    // makes every later construction throw as well. The common controls are initialised here
    // because the progress bar's class comes from them.
    static const bool registered = [instance] {
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                           ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&classes);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // The class brush takes a system colour index plus one, as Windows expects for
        // hbrBackground.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = WindowClass;
        windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IconResource));
        windowClass.hIconSm = static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(IconResource), IMAGE_ICON,
                         ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    // Passing this as the creation parameter lets windowProcedure store the pointer at
    // WM_NCCREATE, so window_ is already set when CreateWindowExW returns; its return value is
    // needed only to detect failure.
    if (!registered || !::CreateWindowExW(WindowExStyle, WindowClass, toUtf16(form::Title).c_str(),
                                          WindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                          CW_USEDEFAULT, nullptr, nullptr, instance, this))
        throw windowError();
    try {
        createControls();
    } catch (...) {
        // No window may outlive the object its messages go to.
        ::DestroyWindow(window_);
        throw;
    }
    // Made only once the controls exist, because it wraps the progress bar's handle.
    progress_ = std::make_unique<BarProgress>(control(form::Id::ProgressBar1));
    // Gives every control its place and font, and the window its size, for the DPI the window was
    // created on.
    layOut(dpiSource_.of(window_), nullptr);
}

// When the user has already closed the window, WM_NCDESTROY has cleared window_, so it is not
// destroyed a second time.
Form1::~Form1() {
    if (window_)
        ::DestroyWindow(window_);
}

// A linear search over the description. It returns nullptr for an id that is not in it, and for
// any control once the window is gone.
HWND Form1::control(form::Id id) const {
    if (id == form::Id::Form1)
        return window_;
    for (std::size_t index = 0; index < form::Controls.size(); ++index)
        if (form::Controls[index].id == id)
            return controls_[index];
    return nullptr;
}

const form::Control* Form1::describe(HWND from) const {
    const auto found = std::find(controls_.begin(), controls_.end(), from);
    // The null check is needed because controls_ holds nullptr entries before creation and after
    // WM_NCDESTROY, and a search for nullptr would match one of them.
    if (from == nullptr || found == controls_.end())
        return nullptr;
    return &form::Controls[static_cast<std::size_t>(found - controls_.begin())];
}

void Form1::createControls() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const form::Control* previous = nullptr;
    // The order of creation is the tab order, so the controls are created by
    // indexesInCreationOrder, not by their index.
    for (const std::size_t index : indexesInCreationOrder()) {
        const form::Control& entry = form::Controls[index];
        const WindowKind kind = windowKind(entry);
        // Each control is a group of its own, but for the option buttons, which form one.
        const bool sameGroup = previous && previous->kind == form::Kind::OptionButton &&
                               entry.kind == form::Kind::OptionButton;
        const DWORD style =
            WS_CHILD | WS_VISIBLE | kind.style | (sameGroup ? 0 : WS_GROUP) |
            (entry.tabStop && entry.kind != form::Kind::OptionButton ? WS_TABSTOP : 0);
        // Created with zero size; layOut sets the real position and size once all controls exist.
        controls_[index] = ::CreateWindowExW(
            kind.exStyle, kind.className, toUtf16(entry.caption).c_str(), style, 0, 0, 0, 0,
            window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + index)),
            instance, nullptr);
        if (!controls_[index])
            throw windowError();
        if (entry.kind == form::Kind::Frame)
            drawFrameAsDescribed(controls_[index], entry);
        // Watched so that onCommand can tell a click from a BN_CLICKED that comes only from the
        // keyboard focus.
        if (entry.kind == form::Kind::OptionButton)
            focusWithoutPress_.watch(controls_[index]);
        previous = &entry;
    }
    ::SendMessageW(control(form::Id::ProgressBar1), PBM_SETRANGE32, 0,
                   form::ProgressInitialMaximum);
    ::SendMessageW(control(form::Id::Text2), EM_LIMITTEXT, form::SpeedBoxTypedLength, 0);
    // At the start no side is checked, and the tab stop goes to whichever option button comes
    // first in tab order.
    showSide(std::nullopt);
}

// Called at construction and on WM_DPICHANGED. The fonts are rebuilt for the new DPI, and dpi_ is
// kept for the owner-drawn buttons.
void Form1::layOut(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    captionFont_ = makeFont(form::CaptionFont, dpi);
    defaultFont_ = makeFont(form::DefaultFont, dpi);
    for (std::size_t index = 0; index < form::Controls.size(); ++index) {
        const form::Control& entry = form::Controls[index];
        const RECT rect = pixels(form::inClientArea(entry), dpi);
        ::SetWindowPos(controls_[index], nullptr, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // WM_SETFONT is sent with FALSE, so no control repaints on its own; the single
        // InvalidateRect at the end repaints the whole window.
        HFONT font = (entry.font == form::FontRole::Caption ? captionFont_ : defaultFont_).get();
        ::SendMessageW(controls_[index], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // The client area, not the frame, stands where the layout says.
    RECT frame =
        dpiSource_.windowRectAround(pixels(form::ClientArea, dpi), WindowStyle, WindowExStyle, dpi);
    // On a DPI change only the top-left corner of Windows' suggested rectangle is kept, and the
    // size comes from the layout. For example, a suggestion at (200, 100) moves the computed frame
    // there unchanged in size.
    if (suggested)
        ::OffsetRect(&frame, suggested->left - frame.left, suggested->top - frame.top);
    ::SetWindowPos(window_, nullptr, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(window_, nullptr, TRUE);
}

// Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no Form1 yet and go to
// DefWindowProcW.
LRESULT CALLBACK Form1::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Form1* form = nullptr;
    if (message == WM_NCCREATE) {
        form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->window_ = window;
    } else {
        form = reinterpret_cast<Form1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!form)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // WM_NCDESTROY is the window's last message. Clearing the pointer and the handles lets the
    // destructor skip DestroyWindow, and makes describe() and control() find nothing.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
        form->controls_ = {};
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return form->onMessage(message, wParam, lParam);
}

LRESULT Form1::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // lParam is the control's handle and the high word of wParam is its notification code.
    case WM_COMMAND: onCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam)); return 0;
    case WM_CTLCOLORSTATIC:
        return onControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                               false);
    case WM_CTLCOLOREDIT:
        return onControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), true);
    case WM_DRAWITEM: onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    // The high word of wParam is the new vertical DPI, and lParam points to the suggested window
    // rectangle.
    case WM_DPICHANGED: layOut(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam)); return 0;
    // WM_CLOSE is kept from DefWindowProcW, which would destroy the window at once; the editor
    // decides first.
    case WM_CLOSE: onClose(); return 0;
    // With quitOnDestroy_ false, as in tests, destroying this window leaves the message loop
    // running.
    case WM_DESTROY:
        if (quitOnDestroy_)
            ::PostQuitMessage(0);
        return 0;
    default: return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

void Form1::onCommand(HWND from, int code) {
    // Commands without a control (the dialog keys Enter and Escape) mean nothing here.
    if (code != BN_CLICKED || from == nullptr)
        return;
    const form::Control* entry = describe(from);
    if (!entry)
        return;
    // An automatic radio button checks itself when it merely gets the focus. Showing the editor's
    // side again undoes that, so no side is written to the file.
    if (entry->kind == form::Kind::OptionButton && focusWithoutPress_.only(from)) {
        // Focus alone chooses no side: show again the side the file has.
        showSide(editor_.shownSide());
        return;
    }
    switch (entry->id) {
    case form::Id::Option1: Option1_Click(); break;
    case form::Id::Option2: Option2_Click(); break;
    case form::Id::Command1: Command1_Click(); break;
    default: break;
    }
}

// The brush comes from GetSysColorBrush, which the system owns and which must not be deleted.
LRESULT Form1::onControlColour(HDC dc, HWND from, bool editable) {
    const form::Control* entry = describe(from);
    ::SetTextColor(dc, entry && entry->textColour
                           ? colourRef(*entry->textColour)
                           : ::GetSysColor(editable ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    // A read-only box, the credit line, asks as a static control: it gets the button face.
    const int background = editable ? COLOR_WINDOW : COLOR_BTNFACE;
    ::SetBkColor(dc, ::GetSysColor(background));
    return reinterpret_cast<LRESULT>(::GetSysColorBrush(background));
}

void Form1::onDrawItem(const DRAWITEMSTRUCT& item) {
    // Only controls with a face colour were made BS_OWNERDRAW in windowKind, so only they are
    // drawn here.
    if (const form::Control* entry = describe(item.hwndItem); entry && entry->faceColour)
        drawColouredButton(item, *entry, captionFont_.get(), dpi_);
}

void Form1::onClose() {
    // When the editor refuses, the window stays open.
    if (editor_.mayClose())
        ::DestroyWindow(window_);
}

void Form1::show() {
    ::ShowWindow(window_, SW_SHOW);
    ::UpdateWindow(window_);
    // The side the file has, or else the first tab stop.
    const auto side = editor_.shownSide();
    ::SetFocus(side ? control(side == DriveSide::Left ? form::Id::Option1 : form::Id::Option2)
                    : ::GetNextDlgTabItem(window_, nullptr, FALSE));
}

// Sets both the check mark and the tab stop. For Right, Option2 is checked and holds the tab stop
// while Option1 loses both; for none, both are unchecked and the stop goes to the lower tabIndex.
void Form1::showSide(std::optional<DriveSide> side) {
    // The group's tab stop is its selected button, or with none selected the first of them, as
    // in any dialog.
    const bool leftFirst =
        form::control(form::Id::Option1).tabIndex < form::control(form::Id::Option2).tabIndex;
    const HWND left = control(form::Id::Option1);
    const HWND right = control(form::Id::Option2);
    const HWND stop = side ? (side == DriveSide::Left ? left : right) : (leftFirst ? left : right);
    for (HWND option : {left, right}) {
        const bool selected = side && option == stop;
        ::SendMessageW(option, BM_SETCHECK, selected ? BST_CHECKED : BST_UNCHECKED, 0);
        const LONG_PTR style = ::GetWindowLongPtrW(option, GWL_STYLE);
        ::SetWindowLongPtrW(option, GWL_STYLE,
                            option == stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
}

void Form1::setSpeedText(const std::string& text) {
    // WM_SETTEXT is not held to the typing limit: a faster speed from the file shows in full.
    ::SetWindowTextW(control(form::Id::Text2), toUtf16(text).c_str());
}

std::string Form1::speedText() {
    return toUtf8(windowText(control(form::Id::Text2)));
}

} // namespace quillet::win32
