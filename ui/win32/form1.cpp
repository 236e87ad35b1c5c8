#include "form1.h"
#include "dpi.h"
#include "win32_text.h"

#include <shellapi.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quillet::win32 {

namespace {

constexpr wchar_t WindowClass[] = L"QuilletForm1";
constexpr int FirstControlId = 100;
constexpr int IconResource = 1;
// A fixed single border with the system menu and its close box, and nothing to resize.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD WindowExStyle = 0;

std::runtime_error windowError() {
    const DWORD error = ::GetLastError();
    return std::runtime_error(
        "Quillet cannot open its window" +
        (error ? ": " + describe({static_cast<int>(error), std::system_category()}) : "") +
        ". Close some programs, or restart Windows, and start Quillet again.");
}

COLORREF colourRef(const form::Rgb& rgb) {
    return RGB(rgb.red, rgb.green, rgb.blue);
}

RECT pixels(const form::Rect& twips, int dpi) {
    const int left = form::toPixels(twips.left, dpi);
    const int top = form::toPixels(twips.top, dpi);
    return {left, top, left + form::toPixels(twips.width, dpi),
            top + form::toPixels(twips.height, dpi)};
}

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

// The first face of the list that the system has with outlines: a bitmap font, as the
// original is on Windows, would neither scale with the screen nor turn bold.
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

struct WindowKind {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

WindowKind windowKind(const form::Control& entry) {
    switch (entry.kind) {
    case form::Kind::Frame:
        return {L"BUTTON", BS_GROUPBOX, 0};
    case form::Kind::TextBox:
        return {L"EDIT",
                static_cast<DWORD>(ES_AUTOHSCROLL | (entry.centred ? ES_CENTER : ES_LEFT) |
                                   (entry.readOnly ? ES_READONLY : 0)),
                entry.readOnly ? 0u : static_cast<DWORD>(WS_EX_CLIENTEDGE)};
    case form::Kind::PushButton:
        // Drawn here: a themed push button ignores every colour it is given.
        return {L"BUTTON", static_cast<DWORD>(entry.faceColour ? BS_OWNERDRAW : BS_PUSHBUTTON), 0};
    case form::Kind::Label:
        return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case form::Kind::OptionButton:
        // Automatic, so that the arrow keys click it as in any dialog; which button is
        // selected is the window's to say (see showSelection).
        return {L"BUTTON", BS_AUTORADIOBUTTON, 0};
    case form::Kind::ProgressBar:
        return {PROGRESS_CLASSW, 0, 0};
    }
    return {L"STATIC", 0, 0};
}

// Windows takes the tab order from the order of creation, and a screen reader names a box
// after the label just before it: the speed box's label goes right before the speed box.
std::vector<std::size_t> indexesInCreationOrder() {
    const auto place = [](std::size_t index) {
        const form::Control& entry = form::Controls[index];
        if (entry.id == form::SpeedBoxLabel.label)
            return 2 * form::control(form::SpeedBoxLabel.named).tabIndex - 1;
        return 2 * entry.tabIndex;
    };
    std::vector<std::size_t> order(form::Controls.size());
    for (std::size_t index = 0; index < order.size(); ++index)
        order[index] = index;
    std::sort(order.begin(), order.end(),
              [&place](std::size_t left, std::size_t right) { return place(left) < place(right); });
    return order;
}

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)), L'\0');
    ::GetWindowTextW(window, text.data(), static_cast<int>(text.size() + 1));
    return text;
}

// A frame as the layout wants it: an etched border with the caption set into it, in the
// caption's colour. Drawn here, because a themed group box, and Wine's, draw the caption in
// a colour of their own whatever the window asks for.
void paintFrame(HWND frame, HDC dc, const form::Control& entry) {
    RECT rect;
    ::GetClientRect(frame, &rect);
    const std::wstring caption = windowText(frame);
    const Selection font(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(frame, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    RECT border = rect;
    border.top += extent.cy / 2;
    ::DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);
    const int dpi = dpiOf(frame);
    const int indent = ::MulDiv(6, dpi, 96);
    const int gap = ::MulDiv(2, dpi, 96);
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
    const auto& control = *reinterpret_cast<const form::Control*>(entry);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(frame, &paint);
        paintFrame(frame, dc, control);
        ::EndPaint(frame, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        paintFrame(frame, reinterpret_cast<HDC>(wParam), control);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the window's own background shows through
    default:
        return ::DefSubclassProc(frame, message, wParam, lParam);
    }
}

} // namespace

void showError(HWND owner, const std::string& message) {
    ::MessageBoxW(owner, toUtf16(message).c_str(), toUtf16(form::MessageTitle).c_str(),
                  MB_OK | MB_ICONERROR);
}

Form1::Form1(RoadLocation location)
    : editor_(std::move(location), *this, numbers_), reportError_(showError),
      beep_([] { ::MessageBeep(MB_OK); }) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    static const bool registered = [instance] {
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                           ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&classes);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = WindowClass;
        windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IconResource));
        windowClass.hIconSm = static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(IconResource), IMAGE_ICON,
                         ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
        return ::RegisterClassExW(&windowClass) != 0;
    }();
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
    progress_ = std::make_unique<BarProgress>(ProgressBar1);
    layOut(dpiOf(window_), nullptr);
}

Form1::~Form1() {
    if (window_)
        ::DestroyWindow(window_);
}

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
    if (from == nullptr || found == controls_.end())
        return nullptr;
    return &form::Controls[static_cast<std::size_t>(found - controls_.begin())];
}

void Form1::createControls() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const form::Control* previous = nullptr;
    for (const std::size_t index : indexesInCreationOrder()) {
        const form::Control& entry = form::Controls[index];
        const WindowKind kind = windowKind(entry);
        // Each control is a group of its own, but for the option buttons, which form one.
        const bool sameGroup = previous && previous->kind == form::Kind::OptionButton &&
                               entry.kind == form::Kind::OptionButton;
        const DWORD style =
            WS_CHILD | WS_VISIBLE | kind.style | (sameGroup ? 0 : WS_GROUP) |
            (entry.tabStop && entry.kind != form::Kind::OptionButton ? WS_TABSTOP : 0);
        controls_[index] = ::CreateWindowExW(
            kind.exStyle, kind.className, toUtf16(entry.caption).c_str(), style, 0, 0, 0, 0,
            window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + index)),
            instance, nullptr);
        if (!controls_[index])
            throw windowError();
        if (entry.kind == form::Kind::Frame)
            ::SetWindowSubclass(controls_[index], frameProcedure, 0,
                                reinterpret_cast<DWORD_PTR>(&entry));
        if (entry.kind == form::Kind::OptionButton)
            ::SetWindowSubclass(controls_[index], optionProcedure, 0,
                                reinterpret_cast<DWORD_PTR>(this));
        previous = &entry;
    }
    Frame1 = control(form::Id::Frame1);
    Frame2 = control(form::Id::Frame2);
    Option1 = control(form::Id::Option1);
    Option2 = control(form::Id::Option2);
    Text1 = control(form::Id::Text1);
    Text2 = control(form::Id::Text2);
    Label1 = control(form::Id::Label1);
    Command1 = control(form::Id::Command1);
    ProgressBar1 = control(form::Id::ProgressBar1);

    ::SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, form::ProgressInitialMaximum);
    ::SendMessageW(Text2, EM_LIMITTEXT, form::SpeedBoxTypedLength, 0);
    showSide(std::nullopt);
}

void Form1::layOut(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    captionFont_ = makeFont(form::CaptionFont, dpi);
    defaultFont_ = makeFont(form::DefaultFont, dpi);
    for (std::size_t index = 0; index < form::Controls.size(); ++index) {
        const form::Control& entry = form::Controls[index];
        const RECT rect = pixels(form::inClientArea(entry), dpi);
        ::SetWindowPos(controls_[index], nullptr, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        HFONT font = (entry.font == form::FontRole::Caption ? captionFont_ : defaultFont_).get();
        ::SendMessageW(controls_[index], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // The client area, not the frame, stands where the layout says.
    RECT frame = windowRectAround(pixels(form::ClientArea, dpi), WindowStyle, WindowExStyle, dpi);
    if (suggested)
        ::OffsetRect(&frame, suggested->left - frame.left, suggested->top - frame.top);
    ::SetWindowPos(window_, nullptr, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(window_, nullptr, TRUE);
}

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
    case WM_COMMAND:
        onCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_CTLCOLORSTATIC:
        return onControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                               false);
    case WM_CTLCOLOREDIT:
        return onControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), true);
    case WM_DRAWITEM:
        onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CLOSE:
        onClose();
        return 0;
    case WM_DESTROY:
        if (quitOnDestroy_)
            ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

void Form1::onCommand(HWND from, int code) {
    // Commands without a control (the dialog keys Enter and Escape) mean nothing here.
    if (code != BN_CLICKED || from == nullptr)
        return;
    if ((from == Option1 || from == Option2) && from == focusedOnly_) {
        // Focus alone chooses no side: show again the side the file has.
        showSide(editor_.shownSide());
        return;
    }
    if (from == Option1)
        Option1_Click();
    else if (from == Option2)
        Option2_Click();
    else if (from == Command1)
        Command1_Click();
}

LRESULT CALLBACK Form1::optionProcedure(HWND option, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR self) {
    // Windows tells the window that a radio button was clicked when it merely receives the
    // focus from the keyboard: a click counts only after a press of the mouse or of Space.
    Form1& form = *reinterpret_cast<Form1*>(self);
    switch (message) {
    case WM_SETFOCUS:
        form.focusedOnly_ = option;
        break;
    case WM_KILLFOCUS:
        form.focusedOnly_ = nullptr;
        break;
    case WM_LBUTTONDOWN: {
        // The press itself gives the focus first.
        const LRESULT result = ::DefSubclassProc(option, message, wParam, lParam);
        form.focusedOnly_ = nullptr;
        return result;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            form.focusedOnly_ = nullptr;
        break;
    default:
        break;
    }
    return ::DefSubclassProc(option, message, wParam, lParam);
}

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
    const form::Control* entry = describe(item.hwndItem);
    if (!entry || !entry->faceColour)
        return;
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool focused = item.itemState & ODS_FOCUS;
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    const BrushHandle face(
        ::CreateSolidBrush(colourRef(pressed ? form::ChangeGreenPressed : *entry->faceColour)));
    ::FillRect(dc, &rect, face.get());
    if (focused) {
        // The dark outline Windows gives the button that Enter or Space would press.
        ::FrameRect(dc, &rect, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ::InflateRect(&rect, -1, -1);
    }
    ::DrawEdge(dc, &rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);

    const std::wstring caption = windowText(item.hwndItem);
    RECT textRect = rect;
    if (pressed)
        ::OffsetRect(&textRect, 1, 1);
    const Selection font(dc, captionFont_.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focused) {
        const int inset = ::MulDiv(3, dpi_, 96);
        ::InflateRect(&rect, -inset, -inset);
        ::DrawFocusRect(dc, &rect);
    }
}

void Form1::onDpiChanged(int dpi, const RECT& suggested) {
    layOut(dpi, &suggested);
}

void Form1::onClose() {
    if (editor_.mayClose())
        ::DestroyWindow(window_);
}

bool Form1::Form_Load() {
    return editor_.load();
}

void Form1::Show() {
    ::ShowWindow(window_, SW_SHOW);
    ::UpdateWindow(window_);
    // The side the file has, or else the first tab stop.
    const auto side = editor_.shownSide();
    ::SetFocus(side ? (side == DriveSide::Left ? Option1 : Option2)
                    : ::GetNextDlgTabItem(window_, nullptr, FALSE));
}

void Form1::showSide(std::optional<DriveSide> side) {
    // The group's tab stop is its selected button, or with none selected the first of them, as
    // in any dialog.
    const bool leftFirst =
        form::control(form::Id::Option1).tabIndex < form::control(form::Id::Option2).tabIndex;
    const HWND stop =
        side ? (side == DriveSide::Left ? Option1 : Option2) : (leftFirst ? Option1 : Option2);
    for (HWND option : {Option1, Option2}) {
        const bool selected = side && option == stop;
        ::SendMessageW(option, BM_SETCHECK, selected ? BST_CHECKED : BST_UNCHECKED, 0);
        const LONG_PTR style = ::GetWindowLongPtrW(option, GWL_STYLE);
        ::SetWindowLongPtrW(option, GWL_STYLE,
                            option == stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
}

void Form1::setSpeedText(const std::string& text) {
    // WM_SETTEXT is not held to the typing limit: a faster speed from the file shows in full.
    ::SetWindowTextW(Text2, toUtf16(text).c_str());
}

std::string Form1::speedText() {
    return toUtf8(windowText(Text2));
}

void Form1::showMessage(const std::string& message) {
    reportError_(window_, message);
}

bool Form1::askYesNo(const std::string& question) {
    return ::MessageBoxW(window_, toUtf16(question).c_str(), toUtf16(form::MessageTitle).c_str(),
                         MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool Form1::restartAsAdministrator() {
    std::wstring executable;
    try {
        executable = programFile().native();
    } catch (const RoadError&) {
        return false;
    }
    SHELLEXECUTEINFOW start{};
    start.cbSize = sizeof start;
    start.hwnd = window_;
    start.lpVerb = L"runas";
    start.lpFile = executable.c_str();
    start.nShow = SW_SHOWNORMAL;
    // False also when the user says no to Windows' own question.
    return ::ShellExecuteExW(&start) != FALSE;
}

int runMessageLoop(HWND window) {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (::IsWindow(window) && ::IsDialogMessageW(window, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace quillet::win32

namespace quillet::win32 {

int runProgram(std::function<std::filesystem::path()> folder, const Form1::ErrorReporter& report) {
    try {
        Form1 window{RoadLocation(folder())};
        window.setErrorReporter(report);
        window.setQuitOnDestroy(true);
        if (!window.Form_Load())
            return window.exitStatus();
        window.Show();
        return runMessageLoop(window.window());
    } catch (const std::exception& error) {
        report(nullptr, error.what());
        return 1;
    }
}

} // namespace quillet::win32
