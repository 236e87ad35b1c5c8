#pragma once

#include "editor_interfaces.h"
#include "messages.h"
#include "road_error.h"
#include "road_file.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace quillet {

// What the editor needs of a window: its controls, its messages and its end.
class EditorWindow {
public:
    virtual ~EditorWindow() = default;
    // Shows `side`'s option button as the selected one, or none; quietly: runs nothing.
    virtual void showSide(std::optional<DriveSide> side) = 0;
    virtual void setSpeedText(const std::string& text) = 0;
    virtual std::string speedText() = 0;
    virtual void showMessage(const form::Message& message) = 0;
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
    // Where Quillet runs, for the advice a message gives.
    virtual form::Surroundings surroundings() const { return {}; }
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

    // A click on a side's option button: converts the file to that side, also where the side
    // is shown already, so that a file left mixed by a failed run or another program can be
    // set right. A click during a run waits for the runs before it.
    void chooseSide(DriveSide side);
    // A click on "Change".
    void changeSpeed();
    // Whether the window may close now. During a run it may not: it closes at the run's end.
    bool mayClose();

    std::optional<DriveSide> shownSide() const { return shownSide_; }

    // EditorView, for the operations.
    void SelectRightHand() override { chooseSide(DriveSide::Right); }
    void SelectLeftHand() override { chooseSide(DriveSide::Left); }
    void SetSpeedText(const std::string& text) override { window_.setSpeedText(text); }
    std::string GetSpeedText() override { return window_.speedText(); }

private:
    using Run = std::function<void()>;
    // Runs `operation` now, or once the runs before it are over, each click as its own run.
    void request(Run operation);
    void runOne(const Run& operation);
    void convert(DriveSide side);
    void changeSpeedNow();
    // Takes the counts and side of a file that another program changed into the window again,
    // converting nothing and keeping what the user typed.
    void readAgain();
    // The message for the exception being handled; anything else goes on up.
    form::Message failureBeingHandled(form::Moment moment) const;
    void report(const form::Message& message);

    RoadLocation location_;
    EditorWindow& window_;
    const NumberText& numbers_;
    EditorState state_;
    // The side the run under way is working towards, or else the file's.
    std::optional<DriveSide> shownSide_;
    // The side the file is known to have: the probe's at start-up, then the side the last
    // successful conversion gave it. Shown once the last waiting run is over.
    std::optional<DriveSide> fileSide_;
    bool loading_ = false;
    bool busy_ = false;
    bool closing_ = false;
    std::optional<int> endStatus_;
    int exitStatus_ = 1;
    // The clicks (and a close) that arrived during a run, in order.
    std::deque<Run> waiting_;
};

} // namespace quillet
