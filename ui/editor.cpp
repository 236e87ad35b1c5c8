#include "editor.h"
#include "road_error.h"
#include "side_conversion.h"
#include "speed_change.h"
#include "speed_units.h"
#include "startup_reading.h"

#include <utility>

namespace quillet {

namespace {
// The start-up reading's view of a file read again: it takes the side the file shows,
// converts nothing and leaves the speed box as the user left it.
class SideOnly final : public EditorView {
public:
    void SelectRightHand() override { side = DriveSide::Right; }
    void SelectLeftHand() override { side = DriveSide::Left; }
    void SetSpeedText(const std::string&) override {}
    std::string GetSpeedText() override { return {}; }
    std::optional<DriveSide> side;
};
} // namespace

Editor::Editor(RoadLocation location, EditorWindow& window, const NumberText& numbers)
    : location_(std::move(location)), window_(window), numbers_(numbers) {
}

bool Editor::load() {
    loading_ = true;
    try {
        state_ = readStartupState(location_, *this, numbers_);
    } catch (...) {
        loading_ = false;
        window_.resetProgress();
        window_.showMessage(failureBeingHandled(form::Moment::StartUp));
        exitStatus_ = 1;
        return false;
    }
    loading_ = false;
    // Quillet started again as administrator while it was reading: that one goes on.
    if (endStatus_) {
        exitStatus_ = *endStatus_;
        return false;
    }
    return true;
}

void Editor::chooseSide(DriveSide side) {
    // At start-up the probe's side selects a button before anything else runs.
    if (loading_ && !busy_)
        fileSide_ = side;
    request([this, side] { convert(side); });
}

void Editor::changeSpeed() {
    request([this] { changeSpeedNow(); });
}

bool Editor::mayClose() {
    // A close during a run waits its turn, so that no run is cut off half-way.
    if (!busy_)
        return true;
    request([this] { closing_ = true; });
    return false;
}

void Editor::request(Run operation) {
    waiting_.push_back(std::move(operation));
    // Paint and system events get through during a run, and so do clicks that a screen reader
    // or an automation tool posts: they wait, in order, and never start a run inside a run.
    if (busy_) {
        // The toolkit may have moved the selection with the click; the run under way keeps it.
        window_.showSide(shownSide_);
        return;
    }
    busy_ = true;
    try {
        while (!waiting_.empty() && !closing_ && !endStatus_) {
            const Run next = std::move(waiting_.front());
            waiting_.pop_front();
            runOne(next);
        }
    } catch (...) {
        // Only a failed start-up leaves this way: the window is not shown at all.
        waiting_.clear();
        busy_ = false;
        throw;
    }
    waiting_.clear();
    busy_ = false;
    shownSide_ = fileSide_;
    window_.showSide(fileSide_);
    if ((closing_ || endStatus_) && !loading_)
        window_.close();
}

void Editor::runOne(const Run& operation) {
    try {
        operation();
        location_.options.rewriteEveryBlock = false;
    } catch (...) {
        window_.resetProgress();
        const form::Message message =
            failureBeingHandled(loading_ ? form::Moment::StartUp : form::Moment::Click);
        // What did not reach the disk may still read as written: the next run writes it all.
        if (message.kind == ErrorKind::FlushFailed)
            location_.options.rewriteEveryBlock = true;
        // At start-up only a file that may not be changed lets the window show all the same.
        if (loading_ && !(message.kind && refusesWrite(*message.kind)))
            throw;
        report(message);
    }
}

form::Message Editor::failureBeingHandled(form::Moment moment) const {
    try {
        throw;
    } catch (const RoadError& error) {
        return form::messageFor(error, moment, window_.surroundings());
    } catch (const SpeedTextError& error) {
        return form::messageFor(error, window_.surroundings());
    } catch (const std::exception& error) {
        return form::unexpectedFailure(error.what(), moment, window_.surroundings());
    }
}

void Editor::convert(DriveSide side) {
    // The side the run works towards, shown once: the file's shows again after the last run.
    shownSide_ = side;
    window_.showSide(side);
    const auto beep = [this] { window_.beep(); };
    try {
        if (side == DriveSide::Left)
            ConvertToLeftHand(location_, window_.progress(), beep);
        else
            ConvertToRightHand(location_, window_.progress(), beep);
    } catch (const RoadError& error) {
        if (error.kind() == ErrorKind::FileChanged && !loading_)
            readAgain();
        throw;
    }
    fileSide_ = side;
}

void Editor::changeSpeedNow() {
    try {
        fileSide_ = quillet::changeSpeed(location_, state_, *this, numbers_, window_.progress());
    } catch (const RoadError& error) {
        if (error.kind() == ErrorKind::FileChanged || error.kind() == ErrorKind::CountsChanged)
            readAgain();
        throw;
    }
}

void Editor::readAgain() {
    SideOnly view;
    state_ = readStartupState(location_, view, numbers_);
    fileSide_ = view.side;
}

void Editor::report(const form::Message& message) {
    if (message.kind == ErrorKind::WriteDenied && window_.canRestartAsAdministrator()) {
        if (window_.askYesNo(form::restartQuestion(message, window_.surroundings())) &&
            window_.restartAsAdministrator())
            endStatus_ = 0;
        return;
    }
    window_.showMessage(message);
}

} // namespace quillet
