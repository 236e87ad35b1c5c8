#pragma once

#include "bar_progress.h"
#include "dpi.h"
#include "editor.h"
#include "elevation.h"
#include "form_description.h"
#include "gdi_objects.h"
#include "keyboard.h"
#include "locale_number_text.h"
#include "message_box.h"
#include "road_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace quillet::win32 {

// What the window calls out to; empty for the system's own (a message box, the beep), replaced
// in tests. The program ends with its window; a test's windows do not end the test.
struct FormServices {
    // How the window tells the user about a failed operation.
    using ErrorReporter = std::function<void(HWND owner, const std::string& message)>;
    ErrorReporter reportError;
    std::function<void()> beep;
    bool quitOnDestroy = false;
};

// The program's one window on Windows: the side of the road, the traffic speed, and a
// progress bar. Every change goes straight into road.bin; there is nothing to save.
//
// The controls are children of the window itself, the frames among them: a group box does
// not pass its children's notifications on, so Windows dialogs keep them side by side.
// They are made in tab order, which Windows takes from the order of creation, each label
// just before the box it names.
class Form1 final : public EditorWindow {
public:
    using ErrorReporter = FormServices::ErrorReporter;
    using Services = FormServices;

    explicit Form1(RoadLocation location, Services services = {},
                   DpiSource dpiSource = DpiSource());
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Reads the file into the window before it is first shown. False when the window is not
    // to be shown: the user has been told why, and exitStatus() says how the program ends.
    bool Form_Load() { return editor_.load(); }
    int exitStatus() const { return editor_.exitStatus(); }
    void show();

    HWND window() const { return window_; }
    // A control by its name in the description, or the window itself for Form1.
    HWND control(form::Id id) const;

    // EditorWindow: messages, and a restart with the rights a change needs
    void showMessage(const form::Message& message) override {
        reportError_(window_, message.text());
    }
    bool askYesNo(const std::string& question) override {
        return win32::askYesNo(window_, question);
    }
    bool canRestartAsAdministrator() const override { return win32::canRestartAsAdministrator(); }
    bool restartAsAdministrator() override { return win32::restartAsAdministrator(window_); }
    form::Surroundings surroundings() const override { return hostSurroundings(); }
    // EditorWindow: the controls
    void showSide(std::optional<DriveSide> side) override;
    void setSpeedText(const std::string& text) override;
    std::string speedText() override;
    ProgressSink& progress() override { return *progress_; }
    void resetProgress() override { progress_->reset(); }
    void beep() override { beep_(); }
    void close() override { ::DestroyWindow(window_); }

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void onCommand(HWND from, int code);
    LRESULT onControlColour(HDC dc, HWND from, bool editable);
    void onDrawItem(const DRAWITEMSTRUCT& item);
    void onClose();

    void createControls();
    void layOut(int dpi, const RECT* suggested);
    const form::Control* describe(HWND from) const;

    // The named handlers: each hands over to the editor.
    void Option1_Click() { editor_.chooseSide(DriveSide::Left); }
    void Option2_Click() { editor_.chooseSide(DriveSide::Right); }
    void Command1_Click() { editor_.changeSpeed(); }

    LocaleNumberText numbers_;
    Editor editor_;
    DpiSource dpiSource_;
    HWND window_ = nullptr;
    std::array<HWND, form::Controls.size()> controls_{};
    FontHandle captionFont_;
    FontHandle defaultFont_;
    std::unique_ptr<BarProgress> progress_;
    ErrorReporter reportError_;
    std::function<void()> beep_;
    int dpi_ = 96;
    FocusWithoutPress focusWithoutPress_;
    bool quitOnDestroy_ = false;
};

} // namespace quillet::win32
