// The editor behind both windows, against a stand-in window, on real road.bin files.

#include "editor.h"
#include "plain_number_text.h"
#include "progress_throttle.h"
#include "road_image.h"
#include "same_bytes.h"
#include "system_call_faults.h"
#include "unwritable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quillet {
namespace {

using namespace quillet::testing;

// What a message was about: a kind of error with the file, or the speed typed.
using Told = std::variant<ErrorKind, SpeedTextError::Reason>;

class FakeWindow final : public EditorWindow, public ProgressSink {
public:
    void showSide(std::optional<DriveSide> side) override { shown = side; }
    void setSpeedText(const std::string& text) override { speed = text; }
    std::string speedText() override { return speed; }
    void showMessage(const form::Message& message) override {
        told.push_back(message.kind        ? std::optional<Told>(*message.kind)
                       : message.speedText ? std::optional<Told>(*message.speedText)
                                           : std::nullopt);
    }
    bool askYesNo(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    void beep() override { ++beeps; }
    ProgressSink& progress() override { return *this; }
    void resetProgress() override { bar = 0; }
    void close() override { ++closes; }
    bool canRestartAsAdministrator() const override { return offersRestart; }
    bool restartAsAdministrator() override { return ++restarts > 0; }
    void SetMax(float value) override { maximum = value; }
    void SetValue(float value) override {
        bar = value;
        values.push_back(value);
        if (duringRun)
            duringRun(value);
    }

    std::optional<DriveSide> shown;
    std::string speed;
    std::vector<std::optional<Told>> told;
    std::vector<std::string> questions;
    bool offersRestart = false, answer = false;
    int beeps = 0, closes = 0, restarts = 0;
    float maximum = -1, bar = 0;
    std::vector<float> values;
    std::function<void(float)> duringRun;
};

// A file as a row names it; by default the one every test starts on: six primary and four
// secondary records at 90 km/h, on the right-hand side.
struct File {
    std::optional<DriveSide> side = DriveSide::Right;
    std::int32_t primary = 6;
    std::int32_t secondary = 4;
    int kmh = 90;
    // One record, the fourth, on the other side: the probe shows the file's side all the same.
    bool mixed = false;
    std::int32_t count = 6; // as the file says, damaged where it is not `primary`
};

Bytes bytesOf(const File& file) {
    RoadShape shape = shapeFor(file.side);
    shape.primaryCount = file.primary;
    shape.secondaryCount = file.secondary;
    shape.storedSpeed = static_cast<float>(file.kmh / 2.9);
    if (file.mixed)
        shape.side = [side = shape.side](std::int32_t record, int field) {
            return (record == 3 ? -1.0f : 1.0f) * side(record, field);
        };
    Bytes bytes = buildRoad(shape);
    if (file.count != file.primary)
        putInt32(bytes, format::CountOffset, file.count);
    return bytes;
}

struct EditorTest : ::testing::Test {
    void make(FileOptions options = {}) {
        editor = std::make_unique<Editor>(RoadLocation(folder.path(), std::move(options)), window,
                                          numbers);
    }
    Bytes onDisk() const { return readBytes(folder.roadFile()); }
    // Exactly one message, of the kind given, or none.
    void expectTold(std::optional<Told> kind) const {
        if (!kind)
            EXPECT_TRUE(window.told.empty());
        else
            EXPECT_EQ(window.told, std::vector<std::optional<Told>>{kind});
    }

    TempFolder folder;
    FakeWindow window;
    PlainNumberText numbers;
    std::unique_ptr<Editor> editor;
};

// What keeps a file from being the one a row starts on.
enum class Trouble { None, Missing, Refused };

struct StartCase {
    const char* name;
    File file = {};
    Trouble trouble = Trouble::None;
    Refusal refusal = {}; // with Trouble::Refused
    // Expected:
    bool loads = true;
    std::optional<DriveSide> shown = std::nullopt;
    int beeps = 0;
    std::optional<Told> told = std::nullopt; // the one message's kind, or none at all
};
void PrintTo(const StartCase& row, std::ostream* out) {
    *out << row.name;
}

class EditorStart : public EditorTest, public ::testing::WithParamInterface<StartCase> {};

// The refusals themselves are the file layer's and the operations'; the editor shows them, and
// closes the program only where nothing can be shown.
TEST_P(EditorStart, ShowsTheFileOrSaysWhyNot) {
    const StartCase& row = GetParam();
    const Bytes bytes = bytesOf(row.file);
    std::unique_ptr<RefusedWrites> refused;
    if (row.trouble == Trouble::Refused) {
        refused = std::make_unique<RefusedWrites>(row.refusal, folder.path(), bytes);
        if (!refused->active())
            GTEST_SKIP() << refused->whyNot();
    } else if (row.trouble == Trouble::None) {
        writeBytes(folder.roadFile(), bytes);
    }
    make();

    EXPECT_EQ(editor->load(), row.loads);

    EXPECT_EQ(window.shown, row.shown);
    EXPECT_EQ(window.beeps, row.beeps);
    EXPECT_EQ(window.bar, 0);
    expectTold(row.told);
    if (!row.loads) {
        EXPECT_EQ(editor->exitStatus(), 1);
    }
    EXPECT_EQ(std::filesystem::exists(folder.roadFile()), row.trouble != Trouble::Missing);
    if (row.trouble != Trouble::Missing) {
        // A file already on the probe's side is converted to it without a change.
        EXPECT_TRUE(sameBytes(onDisk(), bytes));
    }
    EXPECT_EQ(window.speed, row.loads ? "90" : "");
}

constexpr auto Right = DriveSide::Right;
constexpr auto Left = DriveSide::Left;
using enum ErrorKind;
constexpr auto NotANumber = SpeedTextError::Reason::NotANumber;

// A row a case, so that the table reads as one.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, EditorStart,
    ::testing::Values(
        StartCase{.name = "RightHand", .shown = Right, .beeps = 1},
        StartCase{.name = "LeftHand", .file = {.side = Left}, .shown = Left, .beeps = 1},
        StartCase{.name = "NoSide", .file = {.side = std::nullopt}},
        StartCase{.name = "NoRoadBin", .trouble = Trouble::Missing, .loads = false,
            .told = FileNotFound},
        StartCase{.name = "NegativeRecordCount", .file = {.count = -3}, .loads = false,
            .shown = Right, .told = NegativeCount},
        StartCase{.name = "CountPastTheFormat", .file = {.count = 9'099'507}, .loads = false,
            .shown = Right, .told = TooManyRecords},
        // A file that may not be changed shows its side all the same; a conversion it needs is
        // refused, and the window shows.
        StartCase{.name = "ReadOnlyWithNothingToConvert", .trouble = Trouble::Refused,
            .refusal = Refusal::NoWriteBits, .shown = Right, .beeps = 1},
        StartCase{.name = "ImmutableToConvert", .file = {.mixed = true},
            .trouble = Trouble::Refused, .refusal = Refusal::Immutable, .shown = Right,
            .told = FileImmutable},
        StartCase{.name = "HeldOpenByTheGameToConvert", .file = {.mixed = true},
            .trouble = Trouble::Refused, .refusal = Refusal::HeldOpen, .shown = Right,
            .told = FileInUse}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

enum class Action { ChooseLeft, ChooseRight, Change, Close };
// What happens to the file once the window shows it, besides what `RunCase::rewrittenTo` says.
enum class Cause {
    None,
    Removed,
    Refused,
    FailingWrite,      // the second write of the run fails as a failing disk would
    FailingFlush,      // the disk does not take the run's writes
    ChangedDuringRun,  // another program shortens the file before the second write
    ReplacedDuringRun, // another program puts Replacement in its place after the first write
};

struct RunCase {
    const char* name;
    // Set up: what the file is by the first click (the start is always the default File), what
    // stands in the way, what is typed, and what is clicked: the first click, then those that
    // arrive during its run.
    File rewrittenTo = {};
    Cause cause = Cause::None;
    Refusal refusal = {}; // with Cause::Refused
    const char* typed = "";
    std::vector<Action> clicks = {};
    bool offersRestart = false;
    bool restartAnswer = false;
    // Expected: the file (nullopt: converted only in part), the side shown, the beeps, the kind
    // of the one message the editor shows.
    std::optional<File> holds = File{};
    std::optional<DriveSide> shown = Right;
    int beeps = 0;
    std::optional<Told> told = std::nullopt; // none: no message at all
    // Then, the cause gone (a removed file put back), this click, and what the file holds.
    std::optional<Action> then = std::nullopt;
    File thenHolds = {};
    // Whether that click writes every block back, changed or not, and flushes them.
    bool thenRewrites = false;
};
void PrintTo(const RunCase& row, std::ostream* out) {
    *out << row.name;
}

constexpr File LeftHand{.side = Left};
// What another program puts in road.bin's place during a run: other counts, the other side.
constexpr File Replacement{.side = Left, .primary = 8, .count = 8};

// What stands between the row's first click and the file, put in place once the window shows
// the file, and gone before the row's `then` click.
class Obstacle {
public:
    Obstacle(const RunCase& row, const TempFolder& folder) : row_(row), folder_(folder) {}
    // One record a block, so that the second write of a run comes half-way; system calls that
    // fail it, or stand another program in, for the causes that need one.
    FileOptions options() {
        return {static_cast<std::size_t>(format::PrimaryRecordSize),
                callsWith([this](Call call, std::int64_t, std::size_t) { return answer(call); })};
    }
    // The file as the row has it by the first click; false where this system cannot refuse
    // writes the way the row asks.
    bool putInPlace(const Bytes& bytes) {
        armed_ = true;
        if (row_.cause == Cause::Refused) {
            refused_ = std::make_unique<RefusedWrites>(row_.refusal, folder_.path(), bytes);
            return refused_->active();
        }
        if (row_.cause == Cause::Removed)
            std::filesystem::remove(folder_.roadFile());
        else
            writeBytes(folder_.roadFile(), bytes);
        return true;
    }
    std::string whyNot() const { return refused_ ? refused_->whyNot() : ""; }
    // The cause goes: writes are allowed again, a removed file is put back.
    void lift(const Bytes& bytes) {
        lifted_ = true;
        if (refused_)
            refused_->lift();
        if (row_.cause == Cause::Removed)
            writeBytes(folder_.roadFile(), bytes);
    }

    // What the run after the cause went wrote and flushed.
    int writesSinceLifted = 0, flushesSinceLifted = 0;

private:
    std::optional<Answer> answer(Call call) {
        if (lifted_) {
            writesSinceLifted += call == Call::Write;
            flushesSinceLifted += call == Call::Flush;
            return std::nullopt;
        }
        if (!armed_)
            return std::nullopt;
        const bool firstWrite = call == Call::Write && ++writes_ == 1;
        switch (row_.cause) {
        case Cause::FailingWrite:
            if (call == Call::Write && writes_ == 2)
                return Answer{.error = std::make_error_code(std::errc::io_error)};
            break;
        case Cause::FailingFlush:
            if (call == Call::Flush)
                return Answer{.error = std::make_error_code(std::errc::io_error)};
            break;
        case Cause::ChangedDuringRun:
            // Shorter at the look before the second write.
            shrinkNext_ = shrinkNext_ || firstWrite;
            if (shrinkNext_ && (call == Call::Size || call == Call::LookUp)) {
                shrinkNext_ = false;
                return Answer{.size = 0};
            }
            break;
        case Cause::ReplacedDuringRun:
            if (firstWrite) {
                writeBytes(folder_.path() / "road.new", bytesOf(Replacement));
                std::filesystem::rename(folder_.path() / "road.new", folder_.roadFile());
            }
            break;
        default: break;
        }
        return std::nullopt;
    }

    const RunCase& row_;
    const TempFolder& folder_;
    std::unique_ptr<RefusedWrites> refused_;
    bool armed_ = false, lifted_ = false, shrinkNext_ = false;
    int writes_ = 0;
};

class EditorRun : public EditorTest, public ::testing::WithParamInterface<RunCase> {
protected:
    void act(Action action) {
        if (action == Action::Change)
            editor->changeSpeed();
        else if (action == Action::Close)
            EXPECT_FALSE(editor->mayClose());
        else {
            // The toolkit moves the selection with the click, before the editor hears of it.
            window.shown = action == Action::ChooseLeft ? Left : Right;
            editor->chooseSide(action == Action::ChooseLeft ? Left : Right);
        }
    }
    // The clicks after the first arrive once its run has reported a record.
    void clickDuringTheRun(const std::vector<Action>& clicks) {
        window.duringRun = [this, clicks](float value) {
            if (value < 1 || clickedDuringTheRun || clicks.size() < 2)
                return;
            clickedDuringTheRun = true;
            for (std::size_t click = 1; click < clicks.size(); ++click)
                act(clicks[click]);
            // The first run is still going, and shows the side it works towards.
            EXPECT_EQ(window.beeps, 0);
            EXPECT_EQ(window.shown, clicks[0] == Action::ChooseLeft ? Left : Right);
        };
    }
    // What the row expects of the file after the first click: gone, as `holds`, or (no `holds`)
    // neither as it was nor wholly converted.
    void expectOnDisk(const RunCase& row, const Bytes& before) const {
        if (row.cause == Cause::Removed)
            EXPECT_FALSE(std::filesystem::exists(folder.roadFile()));
        else if (row.holds)
            EXPECT_TRUE(sameBytes(onDisk(), bytesOf(*row.holds)));
        else
            EXPECT_TRUE(!sameBytes(onDisk(), before) && !sameBytes(onDisk(), bytesOf(LeftHand)));
    }
    bool clickedDuringTheRun = false;
};

TEST_P(EditorRun, WritesOrSaysWhyNot) {
    const RunCase& row = GetParam();
#ifdef _WIN32
    if (row.cause == Cause::ReplacedDuringRun)
        GTEST_SKIP() << "Windows keeps another program from replacing the file during a run";
#endif
    Obstacle obstacle(row, folder);
    writeBytes(folder.roadFile(), bytesOf({}));
    make(obstacle.options());
    ASSERT_TRUE(editor->load());
    window.beeps = 0;
    const Bytes before = bytesOf(row.rewrittenTo);
    if (!obstacle.putInPlace(before))
        GTEST_SKIP() << obstacle.whyNot();
    window.speed = row.typed;
    window.offersRestart = row.offersRestart;
    window.answer = row.restartAnswer;
    clickDuringTheRun(row.clicks);

    act(row.clicks.at(0));

    EXPECT_EQ(clickedDuringTheRun, row.clicks.size() > 1);
    expectTold(row.told);
    EXPECT_EQ(window.bar, 0);
    EXPECT_EQ(window.beeps, row.beeps);
    EXPECT_EQ(window.speed, row.typed);
    EXPECT_EQ(window.shown, row.shown);
    EXPECT_EQ(window.questions.size(), row.offersRestart ? 1u : 0u);
    EXPECT_EQ(window.restarts, row.restartAnswer ? 1 : 0);
    const bool closes = row.restartAnswer || std::ranges::count(row.clicks, Action::Close) > 0;
    EXPECT_EQ(window.closes, closes ? 1 : 0);
    expectOnDisk(row, before);
    if (!row.then)
        return;

    obstacle.lift(before);
    act(*row.then);

    EXPECT_EQ(window.told.size(), row.told ? 1u : 0u);
    EXPECT_TRUE(sameBytes(onDisk(), bytesOf(row.thenHolds)));
    EXPECT_EQ(window.shown, row.thenHolds.side);
    if (row.thenRewrites) {
        EXPECT_GE(obstacle.writesSinceLifted, bytesOf(row.thenHolds).size() / 236 - 1);
        EXPECT_EQ(obstacle.flushesSinceLifted, 1);
    }
}

using enum Action;
using enum Cause;
constexpr File At120{.kmh = 120};
constexpr File LeftHandAt120{.side = Left, .kmh = 120};

// A row a case, so that the table reads as one.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Runs, EditorRun,
    ::testing::Values(
        RunCase{.name = "LeftHandOnARightHandFile", .clicks = {ChooseLeft}, .holds = LeftHand,
            .shown = Left, .beeps = 1},
        // The side already shown converts again: nothing is left to write, and it beeps.
        RunCase{.name = "RightHandAgain", .clicks = {ChooseRight}, .beeps = 1},
        RunCase{.name = "ChangeWritesEverySpeed", .typed = "120", .clicks = {Change},
            .holds = At120},
        RunCase{.name = "NotANumber", .typed = "abc", .clicks = {Change}, .told = NotANumber},
        // Cut short by another program since the start-up: the counts Quillet read moved.
        RunCase{.name = "CutShortSinceTheStart", .rewrittenTo = {.primary = 5, .count = 6}, .typed = "80",
            .clicks = {Change}, .holds = File{.primary = 5, .count = 6}, .told = CountsChanged},
        // Gone since the start-up: Quillet is in the right folder, and works once it is back.
        RunCase{.name = "FileGoneBeforeASpeedChange", .cause = Removed, .typed = "120",
            .clicks = {Change}, .told = FileNotFound,
            .then = Change, .thenHolds = At120},
        RunCase{.name = "FileGoneBeforeAConversion", .cause = Removed, .clicks = {ChooseLeft},
            .told = FileNotFound, .then = ChooseLeft,
            .thenHolds = LeftHand},
        // A failed run shows the side the file had, and the side chosen again finishes it; the
        // side shown sets right what it left mixed.
        RunCase{.name = "FailedWriteChosenAgain", .cause = FailingWrite, .clicks = {ChooseLeft},
            .holds = std::nullopt, .told = WriteFailed, .then = ChooseLeft,
            .thenHolds = LeftHand},
        RunCase{.name = "FailedWriteSideShown", .cause = FailingWrite, .clicks = {ChooseLeft},
            .holds = std::nullopt, .told = WriteFailed, .then = ChooseRight},
        // The disk did not take the writes: no beep, and the next run writes every block again,
        // though the file already reads as converted, for its flush to carry to the disk.
        RunCase{.name = "FailedFlushChosenAgain", .cause = FailingFlush, .clicks = {ChooseLeft},
            .holds = LeftHand, .told = FlushFailed, .then = ChooseLeft, .thenHolds = LeftHand,
            .thenRewrites = true},
        // Another program put another file in its place during a conversion: Quillet stops,
        // shows that file's side and writes the speed at its counts.
        RunCase{.name = "ReplacedDuringAConversionThenChange", .cause = ReplacedDuringRun,
            .typed = "120", .clicks = {ChooseLeft}, .holds = Replacement, .shown = Left,
            .told = FileChanged, .then = Change,
            .thenHolds = {.side = Left, .primary = 8, .kmh = 120, .count = 8}},
        // Another program changed the file during a run: Quillet stops, reads it again, and the
        // side chosen again converts the file as it is now.
        RunCase{.name = "ChangedDuringAConversion", .cause = ChangedDuringRun,
            .clicks = {ChooseLeft}, .holds = std::nullopt, .told = FileChanged,
            .then = ChooseLeft, .thenHolds = LeftHand},
        // Another program rewrote the file since the start-up: nothing is written where its
        // fields no longer are, the window shows the file as it is now, and the next click
        // writes it.
        RunCase{.name = "RewrittenWithMorePrimaryRecords", .rewrittenTo = {.primary = 9, .count = 9},
            .typed = "120", .clicks = {Change}, .holds = File{.primary = 9, .count = 9},
            .told = CountsChanged, .then = Change,
            .thenHolds = {.primary = 9, .kmh = 120, .count = 9}},
        RunCase{.name = "RewrittenWithMoreSecondaryRecords", .rewrittenTo = {.secondary = 8},
            .typed = "120", .clicks = {Change}, .holds = File{.secondary = 8},
            .told = CountsChanged, .then = Change, .thenHolds = {.secondary = 8, .kmh = 120}},
        RunCase{.name = "RewrittenShorterOnTheOtherSide",
            .rewrittenTo = {.side = Left, .primary = 4, .count = 4}, .typed = "120",
            .clicks = {Change}, .holds = File{.side = Left, .primary = 4, .count = 4},
            .shown = Left, .told = CountsChanged, .then = Change,
            .thenHolds = {.side = Left, .primary = 4, .kmh = 120, .count = 4}},
        RunCase{.name = "RewrittenOnTheOtherSideWithTheSameCounts", .rewrittenTo = LeftHand,
            .typed = "120", .clicks = {Change}, .holds = LeftHandAt120, .shown = Left},
        // Clicks that arrive during a run each run after it, in order; so does a close.
        RunCase{.name = "ClickOnTheOtherSideDuringARun", .clicks = {ChooseLeft, ChooseRight},
            .beeps = 2},
        RunCase{.name = "ClicksOfBothKindsDuringARun", .typed = "120",
            .clicks = {ChooseLeft, ChooseRight, Change, ChooseLeft}, .holds = LeftHandAt120,
            .shown = Left, .beeps = 3},
        RunCase{.name = "CloseDuringARun", .clicks = {ChooseLeft, Close}, .holds = LeftHand,
            .shown = Left, .beeps = 1},
        RunCase{.name = "ClickAfterACloseDuringARun", .clicks = {ChooseLeft, Close, ChooseRight},
            .holds = LeftHand, .shown = Left, .beeps = 1},
        // A file that may not be changed: nothing is written, and once the cause is gone the same
        // button works.
        RunCase{.name = "ConvertImmutable", .cause = Refused, .refusal = Refusal::Immutable,
            .clicks = {ChooseLeft}, .told = FileImmutable, .then = ChooseLeft,
            .thenHolds = LeftHand},
        RunCase{.name = "ConvertHeldOpenByTheGame", .cause = Refused,
            .refusal = Refusal::HeldOpen, .clicks = {ChooseLeft}, .told = FileInUse,
            .then = ChooseLeft, .thenHolds = LeftHand},
        RunCase{.name = "ConvertHeldOpenForWritingSharedByTheGame", .cause = Refused,
            .refusal = Refusal::HeldOpenForWriting, .clicks = {ChooseLeft},
            .told = FileInUse, .then = ChooseLeft, .thenHolds = LeftHand},
        RunCase{.name = "ChangeSpeedHeldOpenByTheGame", .cause = Refused,
            .refusal = Refusal::HeldOpen, .typed = "120", .clicks = {Change},
            .told = FileInUse, .then = Change, .thenHolds = At120},
        // Where rights would help, the user is asked to start Quillet again with them.
        RunCase{.name = "AnotherUsersRestartedAsAdministrator", .cause = Refused,
            .refusal = Refusal::OtherOwner, .clicks = {ChooseLeft}, .offersRestart = true,
            .restartAnswer = true},
        RunCase{.name = "AnotherUsersNotRestarted", .cause = Refused,
            .refusal = Refusal::OtherOwner, .typed = "120", .clicks = {Change},
            .offersRestart = true}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// The bar shows the start, a drop back to 0 and the value that fills it at once, and a value
// inside the bar once its frame has passed; a value that would not move the bar never shows.
struct ThrottleCase {
    const char* name;
    std::chrono::nanoseconds frame;
    float maximum;
    int range; // the bar's, 0 to this
    std::vector<float> values;
    std::vector<int> shown;
};
void PrintTo(const ThrottleCase& row, std::ostream* out) {
    *out << row.name;
}
class ProgressThrottleShows : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(ProgressThrottleShows, WhatMovesTheBarOnceItsFrameIsOver) {
    const ThrottleCase& row = GetParam();
    form::ProgressThrottle throttle(row.frame);
    EXPECT_EQ(throttle.setMax(row.maximum), row.range);
    std::vector<int> shown;
    for (const float value : row.values)
        if (const int position = throttle.value(value);
            position != form::ProgressThrottle::Unchanged)
            shown.push_back(position);
    EXPECT_EQ(shown, row.shown);
}

const float Infinity = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::chrono::hours LongFrame{1};

// A row a case, so that the table reads as one.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, ProgressThrottleShows,
    ::testing::Values(
        ThrottleCase{"EveryMoveWithNoFrame", {}, 1000, 1000, {1, 2, 2, 500, 1000, 0}, {1, 2, 500, 1000, 0}},
        ThrottleCase{"OnlyTheFillAndTheDropInALongFrame", LongFrame, 1000, 1000, {1, 500, 999, 1000, 1000, 0}, {1000, 0}},
        ThrottleCase{"PastTheMaximumFillsOnce", LongFrame, 300, 300, {2000, 5000, Infinity}, {300}},
        ThrottleCase{"NoNumbersEmptyIt", {}, 1000, 1000, {700, -1, 3, -Infinity, 4, NaN, 5, -0.0f}, {700, 0, 3, 0, 4, 0, 5, 0}},
        ThrottleCase{"AnEmptyBarForOneRecord", {}, 0, 1, {0, 1, 2}, {}},
        ThrottleCase{"TheLargestCount", {}, 3e9f, 2'147'483'647, {2'147'479'936.0f, 3e9f}, {2'147'479'936, 2'147'483'647}}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

} // namespace
} // namespace quillet
