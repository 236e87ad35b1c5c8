#include "editor.h"
#include "road_error.h"
#include "side_conversion.h"
#include "speed_change.h"
#include "startup_reading.h"

#include <string_view>
#include <utility>

namespace quillet {

namespace {
constexpr std::string_view StartupFailureNote = "\n\nQuillet cannot go on and will close.";
constexpr std::string_view RestartQuestion = "\n\nStart Quillet again as administrator?";
} // namespace

Editor::Editor(RoadLocation location, EditorWindow& window, const NumberText& numbers)
    : location_(std::move(location)), window_(window), numbers_(numbers) {
}

bool Editor::load() {
    loading_ = true;
    try {
        state_ = ReadStartupState(location_, *this, numbers_);
    } catch (const std::exception& error) {
        loading_ = false;
        window_.resetProgress();
        window_.showMessage(error.what() + std::string(StartupFailureNote));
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
    if (shownSide_ == side) {
        window_.showSide(shownSide_);
        return;
    }
    shownSide_ = side;
    window_.showSide(side);
    run([this, side] { convert(side); });
}

void Editor::changeSpeed() {
    run([this] { ChangeSpeed(location_, state_, *this, numbers_, window_.progress()); });
}

bool Editor::mayClose() {
    // A close during a run waits for its end, so that no run is cut off half-way.
    if (busy_) {
        closeRequested_ = true;
        return false;
    }
    return true;
}

void Editor::convert(DriveSide side) {
    const auto beep = [this] { window_.beep(); };
    try {
        if (side == DriveSide::Left)
            ConvertToLeftHand(location_, window_.progress(), beep);
        else
            ConvertToRightHand(location_, window_.progress(), beep);
        convertedSide_ = side;
    } catch (...) {
        shownSide_ = convertedSide_;
        window_.showSide(convertedSide_);
        throw;
    }
}

void Editor::run(const std::function<void()>& operation) {
    // Paint and system events get through during a run, and a click that reaches a control
    // anyway must not start a second run inside the first: it waits for the first to end.
    if (busy_) {
        pending_ = operation;
        return;
    }
    busy_ = true;
    try {
        operation();
    } catch (const RoadError& error) {
        busy_ = false;
        window_.resetProgress();
        // At start-up only a file that may not be changed lets the window show all the same.
        if (loading_ && !refusesWrite(error.kind()))
            throw;
        report(error);
    } catch (const std::exception& error) {
        busy_ = false;
        window_.resetProgress();
        if (loading_)
            throw;
        report(error);
    }
    busy_ = false;
    if (closeRequested_ || endStatus_) {
        pending_ = nullptr;
        if (!loading_)
            window_.close();
        return;
    }
    if (const auto next = std::exchange(pending_, nullptr))
        run(next);
}

void Editor::report(const std::exception& error) {
    const auto* roadError = dynamic_cast<const RoadError*>(&error);
    if (roadError && roadError->kind() == ErrorKind::WriteDenied &&
        window_.canRestartAsAdministrator()) {
        if (window_.askYesNo(error.what() + std::string(RestartQuestion)) &&
            window_.restartAsAdministrator())
            endStatus_ = 0;
        return;
    }
    window_.showMessage(error.what());
}

} // namespace quillet
