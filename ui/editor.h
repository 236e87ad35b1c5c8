#pragma once

#include "editor_interfaces.h"
#include "road_file.h"

#include <functional>
#include <optional>
#include <string>

namespace quillet {

enum class DriveSide { Left, Right };

// What the editor needs of a window: its controls, its messages and its end.
class EditorWindow {
public:
    virtual ~EditorWindow() = default;
    // Shows `side`'s option button as the selected one, or none; quietly: runs nothing.
    virtual void showSide(std::optional<DriveSide> side) = 0;
    virtual void setSpeedText(const std::string& text) = 0;
    virtual std::string speedText() = 0;
    virtual void showMessage(const std::string& message) = 0;
    // True for yes.
    virtual bool askYesNo(const std::string& question) = 0;
    virtual void beep() = 0;
    // The progress bar, and the bar emptied after a run that failed.
    virtual ProgressSink& progress() = 0;
    virtual void resetProgress() = 0;
    // Ends the window (from the editor only once no run is under way).
    virtual void close() = 0;
    // Starts Quillet again with administrator rights: false where the system has no such
    // thing, or the user declined.
    virtual bool canRestartAsAdministrator() const { return false; }
    virtual bool restartAsAdministrator() { return false; }
};

// The editor behind the window, whatever draws it: the start-up reading, the runs of the
// operations, the input that arrives during a run, and what the user is told.
class Editor final : public EditorView {
public:
    Editor(RoadLocation location, EditorWindow& window, const NumberText& numbers);

    // Reads the file into the window before it is first shown. False when the window is not
    // to be shown: the user has been told why, and exitStatus() says how the program ends.
    bool load();
    int exitStatus() const { return exitStatus_; }

    // A click on a side's option button; a click on the side already shown does nothing.
    void chooseSide(DriveSide side);
    // A click on "Change".
    void changeSpeed();
    // Whether the window may close now. During a run it may not: it closes at the run's end.
    bool mayClose();

    std::optional<DriveSide> shownSide() const { return shownSide_; }
    const EditorState& state() const { return state_; }

    // EditorView, for the operations.
    void SelectRightHand() override { chooseSide(DriveSide::Right); }
    void SelectLeftHand() override { chooseSide(DriveSide::Left); }
    void SetSpeedText(const std::string& text) override { window_.setSpeedText(text); }
    std::string GetSpeedText() override { return window_.speedText(); }

private:
    void run(const std::function<void()>& operation);
    void convert(DriveSide side);
    void report(const std::exception& error);
    void end(int status);

    RoadLocation location_;
    EditorWindow& window_;
    const NumberText& numbers_;
    EditorState state_;
    std::optional<DriveSide> shownSide_;
    // The side the last conversion gave the file: a failed one puts this back on show, so
    // that choosing the side again runs it again.
    std::optional<DriveSide> convertedSide_;
    bool loading_ = false;
    bool busy_ = false;
    bool closeRequested_ = false;
    std::optional<int> endStatus_;
    int exitStatus_ = 1;
    // The click that arrived during a run: it runs once that run is over.
    std::function<void()> pending_;
};

} // namespace quillet
