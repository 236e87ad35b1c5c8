// The Win32 window, driven with real messages on a real road.bin, through the cases the Qt
// window's tests use.

#include "form1.h"
#include "road_image.h"
#include "road_layout.h"
#include "same_bytes.h"
#include "win32_text.h"
#include "window_cases.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace quillet {
namespace {

using namespace quillet::testing;
namespace L = quillet::layout;

void pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

class Win32Window : public ::testing::Test {
protected:
    // Folder names as users have them; one with Cyrillic letters.
    void useFolder(const char8_t* name) {
        folder = base.path() / std::filesystem::path(std::u8string(name));
        std::filesystem::create_directory(folder);
    }
    std::filesystem::path roadFile() const { return roadFilePath(folder); }
    Bytes onDisk() const { return readBytes(roadFile()); }

    void makeForm(FileOptions options = {}) {
        form = std::make_unique<win32::Form1>(RoadLocation(folder, std::move(options)));
        form->setErrorReporter(
            [this](HWND, const std::string& message) { messages.push_back(message); });
        form->setBeep([this] { ++beeps; });
        // Every range and position the bar is given, in order.
        ::SetWindowSubclass(form->ProgressBar1, recordBar, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    void startOn(const Bytes& bytes) {
        writeBytes(roadFile(), bytes);
        makeForm();
        ASSERT_TRUE(form->Form_Load());
        form->Show();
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
        ::SendMessageW(form->Text2, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    void click(HWND control) {
        ::SendMessageW(control, BM_CLICK, 0, 0);
        pump();
    }
    void key(HWND to, WPARAM virtualKey) {
        MSG message{to, WM_KEYDOWN, virtualKey, 0, 0, {}};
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
        return static_cast<int>(::SendMessageW(form->ProgressBar1, PBM_GETPOS, 0, 0));
    }
    int barMaximum() const {
        return static_cast<int>(::SendMessageW(form->ProgressBar1, PBM_GETRANGE, FALSE, 0));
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

class Win32Conversion : public Win32Window, public ::testing::WithParamInterface<Side> {};

TEST_P(Win32Conversion, ClickingASideConvertsTheFile) {
    const Side from = GetParam();
    startOn(buildRoad(shapeFor(from)));
    beeps = 0;
    barPositions.clear();
    HWND target = from == Side::Right ? form->Option1 : form->Option2;
    HWND other = from == Side::Right ? form->Option2 : form->Option1;

    click(target);

    EXPECT_TRUE(
        sameBytes(onDisk(), buildRoad(shapeFor(from == Side::Right ? Side::Left : Side::Right))));
    EXPECT_TRUE(checked(target));
    EXPECT_FALSE(checked(other));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(barMaxima.back(), 5);
    ASSERT_GE(barPositions.size(), 2u);
    EXPECT_EQ(barPositions[barPositions.size() - 2], 5); // ran up to the last record
    EXPECT_EQ(barPositions.back(), 0);                   // and dropped back
    EXPECT_TRUE(messages.empty());

    // A click on the button already selected leaves the file as it is.
    const Bytes converted = onDisk();
    click(target);
    EXPECT_TRUE(sameBytes(onDisk(), converted));
    EXPECT_EQ(beeps, 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, Win32Conversion, ::testing::Values(Side::Right, Side::Left),
                         [](const auto& row) {
                             return row.param == Side::Right ? "LeftHandOnARightHandFile"
                                                             : "RightHandOnALeftHandFile";
                         });

TEST_F(Win32Window, SpeedBoxTakesThreeTypedCharactersAndShowsLongerSpeedsInFull) {
    RoadShape fast = shapeFor(Side::None);
    fast.storedSpeed = static_cast<float>(1450 / 2.9);
    startOn(buildRoad(fast));
    EXPECT_EQ(speedText(), "1450");
    ::SendMessageW(form->Text2, EM_SETSEL, 4, 4);
    ::SendMessageW(form->Text2, WM_CHAR, L'5', 0);
    EXPECT_EQ(speedText(), "1450");
    setSpeedText(L"");
    for (const wchar_t typed : {L'1', L'2', L'3', L'4'})
        ::SendMessageW(form->Text2, WM_CHAR, typed, 0);
    EXPECT_EQ(speedText(), "123");
}

TEST_F(Win32Window, ChangeWritesEverySpeed) {
    startOn(buildRoad(shapeFor(Side::Right)));
    beeps = 0;
    setSpeedText(L"120");
    click(form->Command1);
    RoadShape expected = shapeFor(Side::Right);
    expected.storedSpeed = static_cast<float>(120 / 2.9);
    EXPECT_TRUE(sameBytes(onDisk(), buildRoad(expected)));
    EXPECT_EQ(barMaximum(), 10);
    EXPECT_EQ(barPosition(), 0);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(speedText(), "120");
    EXPECT_TRUE(messages.empty());
    // A failure reaches the user through the window's message.
    setSpeedText(L"abc");
    click(form->Command1);
    EXPECT_EQ(messages.size(), 1u);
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
    const Bytes original = buildRoad(shapeFor(Side::Left));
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
    EXPECT_NE(messages[0].find("cannot open its window"), std::string::npos) << messages[0];
    EXPECT_TRUE(sameBytes(onDisk(), original));
}

INSTANTIATE_TEST_SUITE_P(Classes, Win32Refused, ::testing::Values(L"QuilletForm1", PROGRESS_CLASSW),
                         [](const auto& row) {
                             return row.param == std::wstring(L"QuilletForm1") ? "Window"
                                                                               : "ProgressBar";
                         });

// One record: the conversion's maximum is 0, which shows an empty bar.
TEST_F(Win32Window, MaximumOfZeroShowsAnEmptyBar) {
    RoadShape one = shapeFor(Side::Right);
    one.primaryCount = 1;
    startOn(buildRoad(one));
    click(form->Option1);
    EXPECT_EQ(barMaximum(), 1);
    EXPECT_EQ(barPosition(), 0);
    EXPECT_EQ(beeps, 2);
}

TEST_F(Win32Window, IsTheFixedWindowOfTheLayout) {
    startOn(buildRoad(shapeFor(Side::Right)));
    ASSERT_EQ(form->dpi(), 96);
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
    EXPECT_EQ(::SendMessageW(form->Text2, EM_GETLIMITTEXT, 0, 0), 3);
    EXPECT_TRUE(::GetWindowLongPtrW(form->Text1, GWL_STYLE) & ES_READONLY);
}

class Win32Layout : public Win32Window, public ::testing::WithParamInterface<ExpectedPlace> {};

TEST_P(Win32Layout, ControlStandsWhereTheLayoutSays) {
    const ExpectedPlace& place = GetParam();
    startOn(buildRoad(shapeFor(Side::Right)));
    const auto clientRect = [this](HWND control) {
        RECT rect;
        ::GetWindowRect(control, &rect);
        ::MapWindowPoints(nullptr, form->window(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    const RECT rect = clientRect(named(place.control));
    // Controls are the window's children, frames among them; the layout counts from the frame.
    RECT container{0, 0, 0, 0};
    if (std::string(place.container) != "Form1")
        container = clientRect(named(place.container));
    EXPECT_EQ(rect.left - container.left, place.left);
    EXPECT_EQ(rect.top - container.top, place.top);
    EXPECT_EQ(rect.right - rect.left, place.width);
    EXPECT_EQ(rect.bottom - rect.top, place.height);
}

INSTANTIATE_TEST_SUITE_P(Controls, Win32Layout, ::testing::ValuesIn(ExpectedPlaces),
                         [](const auto& row) { return std::string(row.param.control); });

TEST_F(Win32Window, KeyboardMovesAsInADialog) {
    startOn(buildRoad(shapeFor(Side::Right)));
    ASSERT_EQ(::GetFocus(), form->Option2);
    for (const char* expected : TabStopsAfterOption2) {
        key(::GetFocus(), VK_TAB);
        EXPECT_EQ(::GetFocus(), named(expected)) << expected;
    }
    // An arrow moves to the other side's button, and so chooses that side.
    beeps = 0;
    key(::GetFocus(), VK_DOWN);
    EXPECT_EQ(::GetFocus(), form->Option1);
    EXPECT_TRUE(checked(form->Option1));
    EXPECT_TRUE(sameBytes(onDisk(), buildRoad(shapeFor(Side::Left))));
    EXPECT_EQ(beeps, 1);
}

// The colours of the layout, read back from the window's own pixels.
TEST_F(Win32Window, ColoursShow) {
    startOn(buildRoad(shapeFor(Side::Right)));
    HDC screen = ::GetDC(form->window());
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {
        sizeof(BITMAPINFOHEADER), ClientWidth, -ClientHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const win32::BitmapHandle bitmap(
        ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    {
        const win32::Selection selected(memory, bitmap.get());
        ::RedrawWindow(form->window(), nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ASSERT_TRUE(::BitBlt(memory, 0, 0, ClientWidth, ClientHeight, screen, 0, 0, SRCCOPY));
    }
    ::DeleteDC(memory);
    ::ReleaseDC(form->window(), screen);
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    const auto count = [&](const char* control, COLORREF colour) {
        RECT rect;
        ::GetWindowRect(named(control), &rect);
        ::MapWindowPoints(nullptr, form->window(), reinterpret_cast<POINT*>(&rect), 2);
        const std::uint32_t wanted =
            (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
        int matching = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                matching += (pixels[y * ClientWidth + x] & 0xFFFFFF) == wanted;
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

// Input that reaches the window during a run waits for the run's end, while posted messages
// (and paint) are handled all along.
class Win32Busy : public Win32Window, public ::testing::WithParamInterface<bool> {};

TEST_P(Win32Busy, InputDuringARunWaitsForItsEnd) {
    const bool closeWindow = GetParam();
    RoadShape big = shapeFor(Side::Right);
    big.primaryCount = 20'000;
    const Bytes original = buildRoad(big);
    writeBytes(roadFile(), original);
    // Slow storage, so that the run lasts several frames of the progress bar.
    makeForm({4096, [](std::int64_t, std::size_t) {
                  std::this_thread::sleep_for(std::chrono::microseconds(100));
                  return std::error_code{};
              }});
    ASSERT_TRUE(form->Form_Load());
    form->Show();
    beeps = 0;
    bool interrupted = false;
    onPosition = [&](int position) {
        if (position > 0 && !interrupted) {
            interrupted = true;
            ::PostMessageW(closeWindow ? form->window() : form->Option2,
                           closeWindow ? WM_CLOSE : BM_CLICK, 0, 0);
        }
    };
    click(form->Option1);
    ASSERT_TRUE(interrupted);
    if (closeWindow) {
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(form->window(), nullptr);
        RoadShape left = big;
        left.side = shapeFor(Side::Left).side;
        EXPECT_TRUE(sameBytes(onDisk(), buildRoad(left)));
    } else {
        // Had the second run started inside the first, the file would be mixed.
        EXPECT_EQ(beeps, 2);
        EXPECT_TRUE(checked(form->Option2));
        EXPECT_TRUE(sameBytes(onDisk(), original));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Win32Busy, ::testing::Bool(), [](const auto& row) {
    return row.param ? "CloseTheWindow" : "ClickTheOtherSide";
});

} // namespace
} // namespace quillet
