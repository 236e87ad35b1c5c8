// The Win32 window, driven with real messages on a real road.bin, through the cases the Qt
// window's tests use.

#include "dpi.h"
#include "elevation.h"
#include "program.h"
#include "road_image.h"
#include "road_layout.h"
#include "same_bytes.h"
#include "system_call_faults.h"
#include "virtual_store.h"
#include "win32_text.h"
#include "window_cases.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <map>
#include <memory>

namespace quillet {
namespace {

using namespace quillet::testing;

void pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// A window's client area copied into a bitmap, one 0xRRGGBB value a pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF;
    }
};

class Win32Window : public ::testing::Test {
protected:
    // Folder names as users have them; one with Cyrillic letters.
    void useFolder(const char8_t* name) {
        folder = base.path() / std::filesystem::path(std::u8string(name));
        std::filesystem::create_directory(folder);
    }
    std::filesystem::path roadFile() const { return roadFilePath(folder); }
    Bytes onDisk() const { return readBytes(roadFile()); }

    void makeForm(FileOptions options = {}, win32::DpiSource dpi = win32::DpiSource()) {
        form = std::make_unique<win32::Form1>(
            RoadLocation(folder, std::move(options)),
            win32::Form1::Services{
                [this](HWND, const std::string& message) { messages.push_back(message); },
                [this] { ++beeps; }},
            dpi);
        // Every range and position the bar is given, in order.
        ::SetWindowSubclass(form->control(form::Id::ProgressBar1), recordBar, 0,
                            reinterpret_cast<DWORD_PTR>(this));
    }
    void startOn(const Bytes& bytes, win32::DpiSource dpi = win32::DpiSource()) {
        writeBytes(roadFile(), bytes);
        makeForm({}, dpi);
        ASSERT_TRUE(form->Form_Load());
        form->show();
        pump();
    }
    static LRESULT CALLBACK recordBar(HWND bar, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR self) {
        auto& test = *reinterpret_cast<Win32Window*>(self);
        if (message == PBM_SETRANGE32)
            test.barMaxima.push_back(static_cast<int>(lParam));
        if (message == PBM_SETPOS) {
            test.barPositions.push_back(static_cast<int>(wParam));
            if (test.onPosition)
                test.onPosition(static_cast<int>(wParam));
        }
        return ::DefSubclassProc(bar, message, wParam, lParam);
    }

    bool checked(HWND button) const {
        return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    std::string speedText() const { return form->speedText(); }
    void setSpeedText(const wchar_t* text) {
        ::SendMessageW(form->control(form::Id::Text2), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(text));
    }
    void click(HWND control) {
        ::SendMessageW(control, BM_CLICK, 0, 0);
        pump();
    }
    void key(HWND to, WPARAM virtualKey, UINT kind = WM_KEYDOWN) {
        MSG message{to, kind, virtualKey, 0, 0, {}};
        if (!::IsDialogMessageW(form->window(), &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        pump();
    }
    HWND named(const std::string& name) const {
        for (const form::Control& control : form::Controls)
            if (control.name == name)
                return form->control(control.id);
        return form->window();
    }
    int barPosition() const {
        return static_cast<int>(
            ::SendMessageW(form->control(form::Id::ProgressBar1), PBM_GETPOS, 0, 0));
    }
    int barMaximum() const {
        return static_cast<int>(
            ::SendMessageW(form->control(form::Id::ProgressBar1), PBM_GETRANGE, FALSE, 0));
    }

    Picture picture() const {
        RECT client;
        ::GetClientRect(form->window(), &client);
        Picture result{client.right, client.bottom, {}};
        HDC screen = ::GetDC(form->window());
        HDC memory = ::CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader = {
            sizeof(BITMAPINFOHEADER), result.width, -result.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        const win32::GdiObject<HBITMAP> bitmap(
            ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        {
            // From the screen, as the user sees it (Wine prints no child into a bitmap): the
            // window goes to the screen's corner first, so that a large one is wholly on it.
            const win32::Selection selected(memory, bitmap.get());
            ::SetWindowPos(form->window(), nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ::RedrawWindow(form->window(), nullptr, nullptr,
                           RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            EXPECT_TRUE(::BitBlt(memory, 0, 0, result.width, result.height, screen, 0, 0, SRCCOPY));
        }
        const auto* first = static_cast<const std::uint32_t*>(bits);
        result.pixels.assign(first, first + result.width * result.height);
        ::DeleteDC(memory);
        ::ReleaseDC(form->window(), screen);
        return result;
    }
    RECT placeOf(HWND control) const {
        RECT rect;
        ::GetWindowRect(control, &rect);
        ::MapWindowPoints(nullptr, form->window(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    TempFolder base;
    std::filesystem::path folder = base.path();
    std::unique_ptr<win32::Form1> form;
    std::vector<std::string> messages;
    std::vector<int> barMaxima;
    std::vector<int> barPositions;
    std::function<void(int)> onPosition;
    int beeps = 0;
};

// Each control's click reaches its handler, and the bar follows the run; what the runs do is
// the editor's, tested headless.
TEST_F(Win32Window, EachButtonRunsItsHandler) {
    startOn(buildRoad(shapeFor(DriveSide::Right)));
    beeps = 0;
    barPositions.clear();
    const HWND left = form->control(form::Id::Option1);
    click(left);
    RoadShape expected = shapeFor(DriveSide::Left);
    EXPECT_TRUE(sameBytes(onDisk(), buildRoad(expected)));
    EXPECT_TRUE(checked(left));
    EXPECT_FALSE(checked(form->control(form::Id::Option2)));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(barMaxima.back(), 5);
    ASSERT_GE(barPositions.size(), 2u);
    EXPECT_EQ(barPositions[barPositions.size() - 2], 5); // ran up to the last record
    EXPECT_EQ(barPositions.back(), 0);                   // and dropped back
    // The button already selected converts again.
    click(left);
    EXPECT_EQ(beeps, 2);

    setSpeedText(L"120");
    click(form->control(form::Id::Command1));
    expected.storedSpeed = static_cast<float>(120 / 2.9);
    EXPECT_TRUE(sameBytes(onDisk(), buildRoad(expected)));
    EXPECT_EQ(barMaximum(), 10);
    EXPECT_TRUE(messages.empty());
    // A failure reaches the user through the window's message.
    setSpeedText(L"abc");
    click(form->control(form::Id::Command1));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Win32Window, SpeedBoxTakesThreeTypedCharactersAndShowsLongerSpeedsInFull) {
    RoadShape fast = shapeFor(std::nullopt);
    fast.storedSpeed = static_cast<float>(1450 / 2.9);
    startOn(buildRoad(fast));
    EXPECT_EQ(speedText(), "1450");
    ::SendMessageW(form->control(form::Id::Text2), EM_SETSEL, 4, 4);
    ::SendMessageW(form->control(form::Id::Text2), WM_CHAR, L'5', 0);
    EXPECT_EQ(speedText(), "1450");
    setSpeedText(L"");
    for (const wchar_t typed : {L'1', L'2', L'3', L'4'})
        ::SendMessageW(form->control(form::Id::Text2), WM_CHAR, typed, 0);
    EXPECT_EQ(speedText(), "123");
}

// A window or control that Windows refuses to make ends the program with a message and the
// status 1: the refusal here comes from a hook, as a full desktop heap would give it.
thread_local const wchar_t* refusedClass = nullptr;

LRESULT CALLBACK refuseCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const LPCWSTR className = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->lpszClass;
        if (!IS_INTRESOURCE(className) && ::lstrcmpiW(className, refusedClass) == 0)
            return 1;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class Win32Refused : public Win32Window, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(Win32Refused, EndsTheProgramWithAMessage) {
    const Bytes original = buildRoad(shapeFor(DriveSide::Left));
    writeBytes(roadFile(), original);
    refusedClass = GetParam();
    const HHOOK hook = ::SetWindowsHookExW(WH_CBT, refuseCreation, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const int status = win32::runProgram(
        [this] { return folder; },
        [this](HWND, const std::string& message) { messages.push_back(message); });
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(messages.size(), 1u);
    // What the system gave as the cause is its own; the advice is Quillet's.
    EXPECT_TRUE(messages[0].ends_with(form::windowFailed({}, win32::hostSurroundings()).remedy))
        << messages[0];
    EXPECT_TRUE(sameBytes(onDisk(), original));
}

INSTANTIATE_TEST_SUITE_P(Classes, Win32Refused, ::testing::Values(L"QuilletForm1", PROGRESS_CLASSW),
                         [](const auto& row) {
                             return row.param == std::wstring(L"QuilletForm1") ? "Window"
                                                                               : "ProgressBar";
                         });

// One record: the conversion's maximum is 0, which shows an empty bar.
TEST_F(Win32Window, MaximumOfZeroShowsAnEmptyBar) {
    RoadShape one = shapeFor(DriveSide::Right);
    one.primaryCount = 1;
    startOn(buildRoad(one));
    click(form->control(form::Id::Option1));
    EXPECT_EQ(barMaximum(), 1);
    EXPECT_EQ(barPosition(), 0);
    EXPECT_EQ(beeps, 2);
}

TEST_F(Win32Window, IsTheFixedWindowOfTheLayout) {
    startOn(buildRoad(shapeFor(DriveSide::Right)));
    wchar_t title[64];
    ::GetWindowTextW(form->window(), title, 64);
    EXPECT_EQ(win32::toUtf8(title), "Quillet 0.1 for KESTREL");
    RECT client;
    ::GetClientRect(form->window(), &client);
    EXPECT_EQ(client.right, ClientWidth);
    EXPECT_EQ(client.bottom, ClientHeight);
    POINT origin{0, 0};
    ::ClientToScreen(form->window(), &origin);
    EXPECT_EQ(origin.x, ClientLeft);
    EXPECT_EQ(origin.y, ClientTop);
    const LONG_PTR style = ::GetWindowLongPtrW(form->window(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(::SendMessageW(form->window(), WM_GETICON, ICON_BIG, 0) ||
                ::GetClassLongPtrW(form->window(), GCLP_HICON));
    EXPECT_EQ(::SendMessageW(form->control(form::Id::Text2), EM_GETLIMITTEXT, 0, 0), 3);
    EXPECT_TRUE(::GetWindowLongPtrW(form->control(form::Id::Text1), GWL_STYLE) & ES_READONLY);
}

// Where Windows has no per-window dots per inch (7, 8 and 8.1) the layout is the same, at the
// system's.
class Win32Layout : public Win32Window,
                    public ::testing::WithParamInterface<std::tuple<ExpectedPlace, bool>> {};

TEST_P(Win32Layout, ControlStandsWhereTheLayoutSays) {
    const auto& [place, perWindowDpi] = GetParam();
    startOn(buildRoad(shapeFor(DriveSide::Right)), win32::DpiSource(perWindowDpi));
    RECT client;
    ::GetClientRect(form->window(), &client);
    EXPECT_EQ(client.right, ClientWidth);
    EXPECT_EQ(client.bottom, ClientHeight);
    const RECT rect = placeOf(named(place.control));
    // Controls are the window's children, frames among them; the layout counts from the frame.
    RECT container{0, 0, 0, 0};
    if (std::string(place.container) != "Form1")
        container = placeOf(named(place.container));
    EXPECT_EQ(rect.left - container.left, place.left);
    EXPECT_EQ(rect.top - container.top, place.top);
    EXPECT_EQ(rect.right - rect.left, place.width);
    EXPECT_EQ(rect.bottom - rect.top, place.height);
}

INSTANTIATE_TEST_SUITE_P(Controls, Win32Layout,
                         ::testing::Combine(::testing::ValuesIn(ExpectedPlaces), ::testing::Bool()),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).control) +
                                    (std::get<1>(row.param) ? "" : "AtTheSystemsDpi");
                         });

TEST_F(Win32Window, KeyboardMovesAsInADialog) {
    startOn(buildRoad(shapeFor(DriveSide::Right)));
    ASSERT_EQ(::GetFocus(), form->control(form::Id::Option2));
    for (const char* expected : TabStopsAfterOption2) {
        key(::GetFocus(), VK_TAB);
        EXPECT_EQ(::GetFocus(), named(expected)) << expected;
    }
    // An arrow moves to the other side's button, and so chooses that side.
    beeps = 0;
    key(::GetFocus(), VK_DOWN);
    EXPECT_EQ(::GetFocus(), form->control(form::Id::Option1));
    EXPECT_TRUE(checked(form->control(form::Id::Option1)));
    EXPECT_TRUE(sameBytes(onDisk(), buildRoad(shapeFor(DriveSide::Left))));
    EXPECT_EQ(beeps, 1);
}

// As Windows does and Wine does not: a radio button that receives the focus tells the window
// it was clicked.
LRESULT CALLBACK clickOnFocus(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
    const LRESULT result = ::DefSubclassProc(button, message, wParam, lParam);
    if (message == WM_SETFOCUS && ::SendMessageW(button, BM_GETCHECK, 0, 0) != BST_CHECKED)
        ::SendMessageW(::GetParent(button), WM_COMMAND,
                       MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
    return result;
}

// With no side in the file, the keyboard reaches the side buttons, and focus alone converts
// nothing: Space chooses.
TEST_F(Win32Window, KeyboardChoosesASideWhenTheFileHasNone) {
    const Bytes original = buildRoad(shapeFor(std::nullopt));
    writeBytes(roadFile(), original);
    makeForm();
    for (HWND option : {form->control(form::Id::Option1), form->control(form::Id::Option2)})
        ::SetWindowSubclass(option, clickOnFocus, 1, 0);
    ASSERT_TRUE(form->Form_Load());
    form->show();
    pump();
    ASSERT_EQ(::GetFocus(), form->control(form::Id::Option2));
    for (const char* expected : TabStopsAfterOption2) {
        key(::GetFocus(), VK_TAB);
        EXPECT_EQ(::GetFocus(), named(expected)) << expected;
    }
    EXPECT_FALSE(checked(form->control(form::Id::Option1)) ||
                 checked(form->control(form::Id::Option2)));
    EXPECT_EQ(beeps, 0);
    key(form->control(form::Id::Option2), VK_SPACE);
    key(form->control(form::Id::Option2), VK_SPACE, WM_KEYUP);
    EXPECT_TRUE(checked(form->control(form::Id::Option2)));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(messages.empty());
    // Zero side fields carry no side: the conversion leaves them, and every byte, as it was.
    EXPECT_TRUE(sameBytes(onDisk(), original));
}

// The colours of the layout, read back from the window's own pixels.
TEST_F(Win32Window, ColoursShow) {
    startOn(buildRoad(shapeFor(DriveSide::Right)));
    const Picture shown = picture();
    const auto count = [&](const char* control, COLORREF colour) {
        const RECT rect = placeOf(named(control));
        const std::uint32_t wanted =
            (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
        int matching = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                matching += shown.at(x, y) == wanted;
        return matching;
    };
    const auto area = [](const ExpectedPlace& place) { return place.width * place.height; };
    EXPECT_GT(count("Frame1", RGB(0, 0, 192)), 20) << "caption blue";
    EXPECT_GT(count("Frame2", RGB(0, 0, 192)), 20) << "caption blue";
    EXPECT_GT(count("Text2", RGB(128, 0, 0)), 10) << "speed red";
    EXPECT_GT(count("Command1", RGB(128, 255, 128)), area(ExpectedPlaces[2]) / 2) << "green face";
    EXPECT_GT(count("Text1", ::GetSysColor(COLOR_BTNFACE)), area(ExpectedPlaces[7]) / 2)
        << "credit line on the button face";
}

// The bold captions are bold and every text follows the screen's dots per inch: read from the
// widths of the vertical strokes in "Traffic" and "Change" against those in "km/h".
class Win32Fonts : public Win32Window, public ::testing::WithParamInterface<int> {};

// How wide the vertical strokes of the text in `rect` are, in pixels, and how many rows the
// text takes. Edges may be smoothed: a pixel counts by how far its green differs from the
// background's (every text colour here has no green), and a stroke is a run of such pixels
// along a row; the middle stroke width of all stands for the face.
struct Strokes {
    double width;
    int rows;
};
Strokes strokesIn(const Picture& shown, const RECT& rect, int backgroundGreen) {
    std::vector<double> widths;
    int rows = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        double run = 0;
        for (int x = rect.left; x <= rect.right; ++x) {
            const int green =
                x < rect.right ? static_cast<int>(shown.at(x, y) >> 8 & 0xFF) : backgroundGreen;
            const double ink = std::max(0, backgroundGreen - green) / double(backgroundGreen);
            if (ink > 0.05) {
                run += ink;
            } else if (run > 0) {
                widths.push_back(run);
                run = 0;
            }
        }
    }
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (static_cast<int>(shown.at(x, y) >> 8 & 0xFF) < backgroundGreen * 3 / 4) {
                ++rows;
                break;
            }
    if (widths.empty())
        return {0, rows};
    std::nth_element(widths.begin(),
                     widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
    return {widths[widths.size() / 2], rows};
}

TEST_P(Win32Fonts, CaptionsAreBoldAndTextScales) {
    const int dpi = GetParam();
    startOn(buildRoad(shapeFor(DriveSide::Right)));
    RECT window;
    ::GetWindowRect(form->window(), &window);
    ::SendMessageW(form->window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&window));
    pump();
    // Laid out again at the new dots per inch.
    RECT client;
    ::GetClientRect(form->window(), &client);
    ASSERT_EQ(client.right, ::MulDiv(ClientWidth, dpi, 96));
    const Picture shown = picture();
    RECT button = placeOf(form->control(form::Id::Command1));
    // Inside the button's edge and focus marks.
    const int inset = ::MulDiv(5, dpi, 96);
    ::InflateRect(&button, -inset, -inset);
    const int face = static_cast<int>(GetGValue(::GetSysColor(COLOR_BTNFACE)));
    // The caption of the frame alone, inside its gap in the frame's border.
    const RECT frame = placeOf(form->control(form::Id::Frame1));
    const RECT caption{frame.left + ::MulDiv(8, dpi, 96), frame.top,
                       frame.left + ::MulDiv(36, dpi, 96), frame.top + ::MulDiv(14, dpi, 96)};
    const Strokes traffic = strokesIn(shown, caption, face);
    const Strokes change = strokesIn(shown, button, form::ChangeGreen.green);
    const Strokes unit = strokesIn(shown, placeOf(form->control(form::Id::Label1)), face);
    const std::string found = "strokes " + std::to_string(traffic.width) + ", " +
                              std::to_string(change.width) + " and " + std::to_string(unit.width) +
                              " px, captions " + std::to_string(traffic.rows) + " and " +
                              std::to_string(change.rows) + " rows high";
    const double scale = dpi / 96.0;
    // Bold: strokes wider than the regular unit's, and growing with the screen (a face that
    // cannot be made bold draws them one pixel wide at every size).
    EXPECT_GE(traffic.width, 1.25 * scale) << found;
    EXPECT_GE(change.width, 1.25 * scale) << found;
    EXPECT_GT(traffic.width, 1.2 * unit.width) << found;
    EXPECT_GT(change.width, 1.2 * unit.width) << found;
    // 8.25 points: capitals about 8 pixels high at 96 dots per inch ("Change" has a descender),
    // and in proportion above.
    EXPECT_NEAR(traffic.rows, 8 * scale, 2 * scale) << found;
    EXPECT_NEAR(change.rows, 10 * scale, 2 * scale) << found;
}

INSTANTIATE_TEST_SUITE_P(Screens, Win32Fonts, ::testing::Values(96, 144, 192),
                         [](const auto& row) { return std::to_string(row.param) + "Dpi"; });

// Input that reaches the window during a run waits for the run's end, while posted messages
// (and paint) are handled all along.
class Win32Busy : public Win32Window, public ::testing::WithParamInterface<bool> {};

TEST_P(Win32Busy, InputDuringARunWaitsForItsEnd) {
    const bool closeWindow = GetParam();
    RoadShape big = shapeFor(DriveSide::Right);
    big.primaryCount = 20'000;
    writeBytes(roadFile(), buildRoad(big));
    makeForm({4096, slowCalls()});
    ASSERT_TRUE(form->Form_Load());
    form->show();
    beeps = 0;
    bool interrupted = false;
    onPosition = [&](int position) {
        if (position > 0 && !interrupted) {
            interrupted = true;
            // Posted, as a screen reader or an automation tool clicks: each one runs in turn.
            if (closeWindow) {
                ::PostMessageW(form->window(), WM_CLOSE, 0, 0);
            } else {
                ::PostMessageW(form->control(form::Id::Option2), BM_CLICK, 0, 0);
                ::PostMessageW(form->control(form::Id::Option1), BM_CLICK, 0, 0);
            }
        }
    };
    click(form->control(form::Id::Option1));
    ASSERT_TRUE(interrupted);
    // Had a run started inside another, the file would be mixed; had a click been dropped,
    // fewer beeps. Either way the file ends left-hand.
    EXPECT_EQ(beeps, closeWindow ? 1 : 3);
    if (closeWindow) {
        EXPECT_EQ(form->window(), nullptr);
    } else {
        EXPECT_TRUE(checked(form->control(form::Id::Option1)));
        EXPECT_FALSE(checked(form->control(form::Id::Option2)));
    }
    big.side = shapeFor(DriveSide::Left).side;
    EXPECT_TRUE(sameBytes(onDisk(), buildRoad(big)));
}

// A game under Program Files that Windows lets write only into this user's VirtualStore reads
// the copy there: that is the road.bin shown and converted, and the folder's own stays as it is.
TEST_F(Win32Window, EditsTheVirtualStoreCopyOfAFolderUnderProgramFiles) {
    const std::filesystem::path programFiles = _wgetenv(L"ProgramFiles(x86)");
    const std::filesystem::path localAppData = _wgetenv(L"LOCALAPPDATA");
    ASSERT_FALSE(programFiles.empty() || localAppData.empty());
    const std::wstring game = L"Quillet test " + base.path().filename().wstring();
    const std::filesystem::path gameFolder = programFiles / game;
    // The game folder's path without its drive, under the user's VirtualStore.
    const std::filesystem::path copyFolder =
        localAppData / L"VirtualStore" / programFiles.relative_path() / game;
    std::filesystem::create_directories(gameFolder);
    std::filesystem::create_directories(copyFolder);
    struct Cleanup {
        std::filesystem::path one, other;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(one, ignored);
            std::filesystem::remove_all(other, ignored);
        }
    } cleanup{gameFolder, copyFolder};
    const Bytes own = buildRoad(shapeFor(std::nullopt));
    writeBytes(gameFolder / "road.bin", own);
    writeBytes(copyFolder / "road.bin", buildRoad(shapeFor(DriveSide::Right)));

    // Any case, as Windows compares names.
    std::wstring typed = gameFolder.native();
    std::transform(typed.begin(), typed.end(), typed.begin(), ::towupper);
    folder = win32::roadFolderFor(typed);
    EXPECT_TRUE(std::filesystem::equivalent(folder, copyFolder)) << folder.string();
    makeForm();
    ASSERT_TRUE(form->Form_Load());
    EXPECT_TRUE(checked(form->control(form::Id::Option2)));
    click(form->control(form::Id::Option1));

    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(
        sameBytes(readBytes(copyFolder / "road.bin"), buildRoad(shapeFor(DriveSide::Left))));
    EXPECT_TRUE(sameBytes(readBytes(gameFolder / "road.bin"), own));
    // Without a copy, the folder's own.
    std::filesystem::remove(copyFolder / "road.bin");
    EXPECT_EQ(win32::roadFolderFor(gameFolder), gameFolder);
}

// A program that holds road.bin open for writing, even sharing it, keeps every click from
// writing, and says so.
TEST_F(Win32Window, ProgramWritingTheFileKeepsAClickFromWriting) {
    const Bytes original = buildRoad(shapeFor(DriveSide::Right));
    startOn(original);
    const HANDLE game = ::CreateFileW(roadFile().c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(game, INVALID_HANDLE_VALUE);
    beeps = 0;
    click(form->control(form::Id::Option1));
    setSpeedText(L"120");
    click(form->control(form::Id::Command1));
    ::CloseHandle(game);

    EXPECT_EQ(beeps, 0);
    ASSERT_EQ(messages.size(), 2u);
    const RoadError inUse{roadFile(), errors::FileInUse{}};
    for (const std::string& message : messages)
        EXPECT_EQ(message,
                  form::messageFor(inUse, form::Moment::Click, win32::hostSurroundings()).text());
    EXPECT_TRUE(checked(form->control(form::Id::Option2)));
    EXPECT_TRUE(sameBytes(onDisk(), original));
}

INSTANTIATE_TEST_SUITE_P(Inputs, Win32Busy, ::testing::Bool(), [](const auto& row) {
    return row.param ? "CloseTheWindow" : "ClickTheOtherSide";
});

} // namespace
} // namespace quillet
