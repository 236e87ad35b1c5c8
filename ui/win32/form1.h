#pragma once

#include "bar_progress.h"
#include "editor_interfaces.h"
#include "form_description.h"
#include "gdi_objects.h"
#include "locale_number_text.h"
#include "road_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace quillet::win32 {

// The program's one window on Windows: the side of the road, the traffic speed, and a
// progress bar. Every change goes straight into road.bin; there is nothing to save.
//
// The controls are children of the window itself, the frames among them: a group box does
// not pass its children's notifications on, so Windows dialogs keep them side by side.
// They are made in tab order, which Windows takes from the order of creation, each label
// just before the box it names.
class Form1 final : public EditorView {
public:
    // How the window tells the user about a failed operation; replaceable for tests.
    using ErrorReporter = std::function<void(HWND owner, const std::string& message)>;

    explicit Form1(RoadLocation location);
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Reads the file into the window before it is first shown. On failure the user has been
    // told why and there is nothing to edit: returns false.
    bool Form_Load();
    void Show();

    HWND window() const { return window_; }
    HWND control(form::Id id) const;
    int dpi() const { return dpi_; }

    void setErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }
    // The program ends with its window; a test's windows do not end the test.
    void setQuitOnDestroy(bool quit) { quitOnDestroy_ = quit; }

    // EditorView
    void SelectRightHand() override;
    void SelectLeftHand() override;
    void SetSpeedText(const std::string& text) override;
    std::string GetSpeedText() override;

    HWND Frame1 = nullptr;
    HWND Frame2 = nullptr;
    HWND Option1 = nullptr;
    HWND Option2 = nullptr;
    HWND Text1 = nullptr;
    HWND Text2 = nullptr;
    HWND Label1 = nullptr;
    HWND Command1 = nullptr;
    HWND ProgressBar1 = nullptr;

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void onCommand(HWND from, int code);
    LRESULT onControlColour(HDC dc, HWND from, bool editable);
    void onDrawItem(const DRAWITEMSTRUCT& item);
    void onDpiChanged(int dpi, const RECT& suggested);
    void onClose();

    void createControls();
    void layOut(int dpi, const RECT* suggested);
    const form::Control* describe(HWND from) const;

    void Command1_Click();
    void Option1_Click();
    void Option2_Click();
    // A click on an option button that is not selected, or a selection made from code.
    void choose(HWND option);
    void showSelection(HWND selected);
    void runOperation(const std::function<void()>& operation);
    void runConversion(HWND chosen, const std::function<void()>& conversion);

    RoadLocation location_;
    EditorState state_;
    LocaleNumberText numbers_;
    HWND window_ = nullptr;
    std::array<HWND, form::Controls.size()> controls_{};
    FontHandle captionFont_;
    FontHandle defaultFont_;
    std::unique_ptr<BarProgress> progress_;
    ErrorReporter reportError_;
    std::function<void()> beep_;
    HWND selected_ = nullptr;      // the option button shown selected
    HWND convertedSide_ = nullptr; // the side the last conversion gave the file
    int dpi_ = 96;
    bool loading_ = false;
    bool busy_ = false;
    bool closeRequested_ = false;
    bool quitOnDestroy_ = false;
    std::function<void()> pending_;
};

// Runs the program's message loop until its window is gone; Tab and the arrow keys move
// between the controls as in a dialog.
int runMessageLoop(HWND window);

} // namespace quillet::win32
