// The editor behind both windows, against a stand-in window, on real road.bin files.

#include "editor.h"
#include "failing_storage.h"
#include "plain_number_text.h"
#include "progress_throttle.h"
#include "road_image.h"
#include "road_layout.h"
#include "same_bytes.h"
#include "unwritable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>

namespace quillet {
namespace {

using namespace quillet::testing;
namespace L = quillet::layout;

class FakeWindow final : public EditorWindow, public ProgressSink {
public:
    void showSide(std::optional<DriveSide> side) override { shown = side; }
    void setSpeedText(const std::string& text) override { speed = text; }
    std::string speedText() override { return speed; }
    void showMessage(const std::string& message) override { messages.push_back(message); }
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
    std::vector<std::string> messages, questions;
    bool offersRestart = false, answer = false;
    int beeps = 0, closes = 0, restarts = 0;
    float maximum = -1, bar = 0;
    std::vector<float> values;
    std::function<void(float)> duringRun;
};

// The file the tests start on: six records at 90 km/h. A mixed file shows the right-hand side
// at the probe, but one record drives on the left.
Bytes road(std::optional<DriveSide> side, bool mixed = false, float kmh = 90) {
    RoadShape shape = shapeFor(side);
    shape.storedSpeed = static_cast<float>(kmh / 2.9);
    if (mixed)
        shape.side = [](std::int32_t record, int field) {
            return (record == 3 ? -1.0f : 1.0f) * (1.0f + static_cast<float>(field));
        };
    return buildRoad(shape);
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

struct EditorTest : ::testing::Test {
    void make(FileOptions options = {}) {
        editor = std::make_unique<Editor>(RoadLocation(folder.path(), std::move(options)), window,
                                          numbers);
    }
    Bytes onDisk() const { return readBytes(folder.roadFile()); }

    TempFolder folder;
    FakeWindow window;
    PlainNumberText numbers;
    std::unique_ptr<Editor> editor;
};

enum class Trouble { None, Missing, NegativeCount, HugeCount, Refused };

struct StartCase {
    const char* name;
    std::optional<DriveSide> side = std::nullopt;
    bool mixed = false; // one record on the other side
    Trouble trouble = Trouble::None;
    Refusal refusal = {}; // with Trouble::Refused
    bool loads = true;
    std::optional<DriveSide> shown = std::nullopt;
    int beeps = 0;
    const char* inMessage = nullptr; // nullptr: no message at all
};
void PrintTo(const StartCase& row, std::ostream* out) {
    *out << row.name;
}

class EditorStart : public EditorTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(EditorStart, ShowsTheFileOrSaysWhyNot) {
    const StartCase& row = GetParam();
    Bytes bytes = road(row.side, row.mixed);
    if (row.trouble == Trouble::NegativeCount)
        putInt32(bytes, format::CountOffset, -3);
    if (row.trouble == Trouble::HugeCount)
        putInt32(bytes, format::CountOffset, 9'099'507);
    std::unique_ptr<RefusedWrites> refused;
    if (row.trouble == Trouble::Refused) {
        refused = std::make_unique<RefusedWrites>(row.refusal, folder.path(), bytes);
        if (!refused->active())
            GTEST_SKIP() << refused->whyNot();
    } else if (row.trouble != Trouble::Missing) {
        writeBytes(folder.roadFile(), bytes);
    }
    make();

    EXPECT_EQ(editor->load(), row.loads);

    EXPECT_EQ(window.shown, row.shown);
    EXPECT_EQ(window.beeps, row.beeps);
    EXPECT_EQ(window.bar, 0);
    if (row.inMessage) {
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_TRUE(contains(window.messages[0], row.inMessage)) << window.messages[0];
        EXPECT_TRUE(contains(window.messages[0], "road.bin")) << window.messages[0];
        EXPECT_EQ(contains(window.messages[0], "will close"), !row.loads);
    } else {
        EXPECT_TRUE(window.messages.empty());
    }
    if (!row.loads) {
        EXPECT_EQ(editor->exitStatus(), 1);
    }
    if (row.trouble == Trouble::Missing) {
        EXPECT_FALSE(std::filesystem::exists(folder.roadFile()));
    }
    if (row.trouble == Trouble::Missing)
        return;
    // A file already on the probe's side is converted to it without a change.
    EXPECT_TRUE(sameBytes(onDisk(), bytes));
    if (row.loads) {
        EXPECT_EQ(window.speed, "90");
    }
    if (refused && row.mixed) {
        // The cause gone, the side the file shows converts the rest.
        refused->lift();
        editor->chooseSide(DriveSide::Right);
        EXPECT_TRUE(sameBytes(onDisk(), road(DriveSide::Right)));
        EXPECT_EQ(window.shown, DriveSide::Right);
        EXPECT_EQ(window.messages.size(), 1u);
    }
}

constexpr auto Right = DriveSide::Right;
constexpr auto Left = DriveSide::Left;

// A row a case, so that the table reads as one.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, EditorStart,
    ::testing::Values(
        StartCase{.name = "RightHand", .side = Right, .shown = Right, .beeps = 1},
        StartCase{.name = "LeftHand", .side = Left, .shown = Left, .beeps = 1},
        StartCase{.name = "NoSide"},
        StartCase{.name = "NoRoadBin", .trouble = Trouble::Missing, .loads = false,
            .inMessage = "cannot find"},
        StartCase{.name = "NegativeRecordCount", .trouble = Trouble::NegativeCount, .loads = false,
            .inMessage = "cannot be"},
        StartCase{.name = "CountPastTheFormat", .trouble = Trouble::HugeCount, .loads = false,
            .inMessage = "more than a road file"},
        // A file that may not be changed shows its side all the same; a conversion it needs is
        // refused.
        StartCase{.name = "ReadOnlyWithNothingToConvert", .side = Right,
            .trouble = Trouble::Refused, .refusal = Refusal::NoWriteBits, .shown = Right,
            .beeps = 1},
        StartCase{.name = "ImmutableToConvert", .side = Right, .mixed = true,
            .trouble = Trouble::Refused, .refusal = Refusal::Immutable, .shown = Right,
            .inMessage = "road.bin"},
        StartCase{.name = "AnotherUsersToConvert", .side = Right, .mixed = true,
            .trouble = Trouble::Refused, .refusal = Refusal::OtherOwner, .shown = Right,
            .inMessage = "road.bin"},
        StartCase{.name = "OnAReadOnlyDiskToConvert", .side = Right, .mixed = true,
            .trouble = Trouble::Refused, .refusal = Refusal::ReadOnlyMedium, .shown = Right,
            .inMessage = "road.bin"},
        StartCase{.name = "HeldOpenByTheGameToConvert", .side = Right, .mixed = true,
            .trouble = Trouble::Refused, .refusal = Refusal::HeldOpen, .shown = Right,
            .inMessage = "road.bin"}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

enum class Action { ChooseLeft, ChooseRight, Change, Close };
enum class Cause {
    None,
    CutShort,
    Removed,
    FailingWrite,
    Refused,
    MorePrimary,
    MoreSecondary,
    FewerPrimary
};
enum class Content { AsBefore, PartlyLeftHand, LeftHand, Speed120, LeftHandAt120 };
constexpr DriveSide sideOf(Content content) {
    return content == Content::LeftHand || content == Content::LeftHandAt120 ? DriveSide::Left
                                                                             : DriveSide::Right;
}

struct RunCase {
    const char* name;
    Action action;
    const char* typed = "";
    Cause cause = Cause::None;
    Refusal refusal = {}; // with Cause::Refused
    // Clicks that arrive during the run, in order.
    std::vector<Action> during = {};
    const char* inMessage = nullptr; // nullptr: no message at all
    Content after = Content::AsBefore;
    int beeps = 0;
    // With the cause gone, this click next, and what the file then holds.
    std::optional<Action> then = std::nullopt;
    Content thenHolds = Content::AsBefore;
    bool offersRestart = false;
    bool restartAnswer = false;
};
void PrintTo(const RunCase& row, std::ostream* out) {
    *out << row.name;
}

class EditorRun : public EditorTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(EditorRun, WritesOrSaysWhyNot) {
    const RunCase& row = GetParam();
    RoadShape shape = shapeFor(DriveSide::Right);
    writeBytes(folder.roadFile(), buildRoad(shape));
    FailingTransfer failing{Transfer::Write, 3};
    FileOptions options{static_cast<std::size_t>(
        format::PrimaryRecordSize)}; // one record a block: the third write is half-way
    if (row.cause == Cause::FailingWrite)
        options.storage = std::ref(failing);
    make(options);
    ASSERT_TRUE(editor->load());
    window.beeps = 0;
    window.values.clear();
    window.maximum = -1;

    // The game or a tool rewrites the file while the window is open.
    if (row.cause == Cause::MorePrimary)
        shape.primaryCount = 9;
    if (row.cause == Cause::MoreSecondary)
        shape.secondaryCount = 8;
    if (row.cause == Cause::FewerPrimary)
        shape.primaryCount = 4;
    Bytes before = buildRoad(shape);
    std::unique_ptr<RefusedWrites> refused;
    if (row.cause == Cause::CutShort)
        before.resize(before.size() - 30);
    if (row.cause == Cause::Removed) {
        std::filesystem::remove(folder.roadFile());
    } else if (row.cause == Cause::Refused) {
        refused = std::make_unique<RefusedWrites>(row.refusal, folder.path(), before);
        if (!refused->active())
            GTEST_SKIP() << refused->whyNot();
    } else {
        writeBytes(folder.roadFile(), before);
    }
    window.speed = row.typed;
    window.offersRestart = row.offersRestart;
    window.answer = row.restartAnswer;
    const auto act = [&](Action action) {
        if (action == Action::Change)
            editor->changeSpeed();
        else if (action == Action::Close)
            EXPECT_FALSE(editor->mayClose());
        else
            editor->chooseSide(action == Action::ChooseLeft ? DriveSide::Left : DriveSide::Right);
    };
    bool interrupted = false;
    window.duringRun = [&](float value) {
        if (value < 1 || interrupted || row.during.empty())
            return;
        interrupted = true;
        for (const Action click : row.during)
            act(click);
        EXPECT_EQ(window.beeps, 0); // the first run is still going, and shows its selection
        EXPECT_EQ(window.shown, row.action == Action::ChooseLeft ? Left : Right);
    };
    const auto content = [&](Content wanted) {
        RoadShape result = shape;
        if (wanted == Content::AsBefore)
            return before;
        if (sideOf(wanted) == Left)
            result.side = shapeFor(DriveSide::Left).side;
        if (wanted == Content::Speed120 || wanted == Content::LeftHandAt120)
            result.storedSpeed = static_cast<float>(120 / 2.9);
        return buildRoad(result);
    };

    act(row.action);

    EXPECT_EQ(interrupted, !row.during.empty());
    if (row.inMessage) {
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_TRUE(contains(window.messages[0], row.inMessage)) << window.messages[0];
    } else {
        EXPECT_TRUE(window.messages.empty()) << window.messages[0];
    }
    EXPECT_EQ(window.bar, 0);
    EXPECT_EQ(window.beeps, row.beeps);
    EXPECT_EQ(window.speed, row.typed);
    // What the window shows is the side the file has: a failed conversion puts it back.
    EXPECT_EQ(window.shown, sideOf(row.after));
    EXPECT_EQ(window.questions.size(), row.offersRestart ? 1u : 0u);
    EXPECT_EQ(window.restarts, row.restartAnswer ? 1 : 0);
    const bool closes = row.restartAnswer || std::ranges::count(row.during, Action::Close) > 0;
    EXPECT_EQ(window.closes, closes ? 1 : 0);
    if (row.cause == Cause::Removed) {
        EXPECT_FALSE(std::filesystem::exists(folder.roadFile()));
    } else if (row.after == Content::PartlyLeftHand) {
        EXPECT_FALSE(sameBytes(onDisk(), before));
        EXPECT_FALSE(sameBytes(onDisk(), content(Content::LeftHand)));
    } else {
        EXPECT_TRUE(sameBytes(onDisk(), content(row.after)));
    }
    if (!row.inMessage && row.during.empty() && row.after != Content::AsBefore) {
        EXPECT_EQ(window.maximum, row.action == Action::Change ? 10 : 5);
        ASSERT_GE(window.values.size(), 2u);
        EXPECT_EQ(window.values.back(), 0); // dropped back at the end
    }
    if (row.action == Action::ChooseLeft && row.after == Content::LeftHand && row.during.empty()) {
        // The side already shown converts again: nothing is left to write, and it beeps.
        act(row.action);
        EXPECT_EQ(window.beeps, row.beeps + 1);
        EXPECT_TRUE(sameBytes(onDisk(), content(row.after)));
    }
    if (row.then) {
        if (refused)
            refused->lift();
        if (row.cause == Cause::Removed)
            writeBytes(folder.roadFile(), before);
        act(*row.then);
        EXPECT_EQ(window.messages.size(), 1u);
        EXPECT_TRUE(sameBytes(onDisk(), content(row.thenHolds)));
        EXPECT_EQ(window.shown, sideOf(row.thenHolds));
    }
}

using enum Action;
using enum Cause;
using enum Content;

// A row a case, so that the table reads as one.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Runs, EditorRun,
    ::testing::Values(
        RunCase{.name = "LeftHandOnARightHandFile", .action = ChooseLeft, .after = LeftHand,
            .beeps = 1},
        RunCase{.name = "RightHandAgain", .action = ChooseRight, .beeps = 1},
        RunCase{.name = "ChangeWritesEverySpeed", .action = Change, .typed = "120",
            .after = Speed120},
        RunCase{.name = "NotANumber", .action = Change, .typed = "abc", .inMessage = "km/h"},
        RunCase{.name = "EmptySpeedBox", .action = Change, .inMessage = "empty"},
        RunCase{.name = "FileCutShort", .action = Change, .typed = "80", .cause = CutShort,
            .inMessage = "bytes long"},
        RunCase{.name = "FileGoneBeforeASpeedChange", .action = Change, .typed = "120",
            .cause = Removed, .inMessage = "cannot find", .then = Change, .thenHolds = Speed120},
        RunCase{.name = "FileGoneBeforeAConversion", .action = ChooseLeft, .cause = Removed,
            .inMessage = "cannot find", .then = ChooseLeft, .thenHolds = LeftHand},
        RunCase{.name = "FailedWriteSaysHowFarItGot", .action = ChooseLeft, .cause = FailingWrite,
            .inMessage = "records were converted", .after = PartlyLeftHand, .then = ChooseLeft,
            .thenHolds = LeftHand},
        // The side shown sets right a file that a failed run left mixed.
        RunCase{.name = "SideShownAfterAFailedRun", .action = ChooseLeft, .cause = FailingWrite,
            .inMessage = "records were converted", .after = PartlyLeftHand, .then = ChooseRight},
        // Another program rewrote the file: nothing is written where its fields no longer are, and
        // the next click writes the file as it is now.
        RunCase{.name = "RewrittenWithMorePrimaryRecords", .action = Change, .typed = "120",
            .cause = MorePrimary, .inMessage = "changed since", .then = Change,
            .thenHolds = Speed120},
        RunCase{.name = "RewrittenWithMoreSecondaryRecords", .action = Change, .typed = "120",
            .cause = MoreSecondary, .inMessage = "changed since", .then = Change,
            .thenHolds = Speed120},
        RunCase{.name = "RewrittenShorter", .action = Change, .typed = "120", .cause = FewerPrimary,
            .inMessage = "changed since", .then = Change, .thenHolds = Speed120},
        // Clicks that arrive during a run each run after it, in order; so does a close.
        RunCase{.name = "ClickOnTheOtherSideDuringARun", .action = ChooseLeft,
            .during = {ChooseRight}, .beeps = 2},
        RunCase{.name = "ClicksOfBothKindsDuringARun", .action = ChooseLeft, .typed = "120",
            .during = {ChooseRight, Change, ChooseLeft}, .after = LeftHandAt120, .beeps = 3},
        RunCase{.name = "BothSidesAndChangeDuringARun", .action = ChooseLeft, .typed = "120",
            .during = {ChooseRight, Change}, .after = Speed120, .beeps = 2},
        RunCase{.name = "CloseDuringARun", .action = ChooseLeft, .during = {Close},
            .after = LeftHand, .beeps = 1},
        // A file that may not be changed: nothing is written, and once the cause is gone the same
        // button works.
        RunCase{.name = "ConvertImmutable", .action = ChooseLeft, .cause = Refused,
            .refusal = Refusal::Immutable, .inMessage = "road.bin", .then = ChooseLeft,
            .thenHolds = LeftHand},
        RunCase{.name = "ConvertAnotherUsers", .action = ChooseLeft, .cause = Refused,
            .refusal = Refusal::OtherOwner, .inMessage = "road.bin", .then = ChooseLeft,
            .thenHolds = LeftHand},
        RunCase{.name = "ConvertWithoutWriteBits", .action = ChooseLeft, .cause = Refused,
            .refusal = Refusal::NoWriteBits, .inMessage = "road.bin", .then = ChooseLeft,
            .thenHolds = LeftHand},
        RunCase{.name = "ConvertOnAReadOnlyDisk", .action = ChooseLeft, .cause = Refused,
            .refusal = Refusal::ReadOnlyMedium, .inMessage = "road.bin", .then = ChooseLeft,
            .thenHolds = LeftHand},
        RunCase{.name = "ConvertHeldOpenByTheGame", .action = ChooseLeft, .cause = Refused,
            .refusal = Refusal::HeldOpen, .inMessage = "road.bin", .then = ChooseLeft,
            .thenHolds = LeftHand},
        RunCase{.name = "ChangeSpeedImmutable", .action = Change, .typed = "120", .cause = Refused,
            .refusal = Refusal::Immutable, .inMessage = "road.bin", .then = Change,
            .thenHolds = Speed120},
        RunCase{.name = "ChangeSpeedHeldOpenByTheGame", .action = Change, .typed = "120",
            .cause = Refused, .refusal = Refusal::HeldOpen, .inMessage = "road.bin", .then = Change,
            .thenHolds = Speed120},
        // Where rights would help, the user is asked to start Quillet again with them.
        RunCase{.name = "AnotherUsersRestartedAsAdministrator", .action = ChooseLeft,
            .cause = Refused, .refusal = Refusal::OtherOwner, .offersRestart = true,
            .restartAnswer = true},
        RunCase{.name = "AnotherUsersNotRestarted", .action = Change, .typed = "120",
            .cause = Refused, .refusal = Refusal::OtherOwner, .offersRestart = true}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// The bar shows the start, a drop back to 0 and the value that fills it at once; a value inside
// the bar just after a check is quiet, and so costs a record one compare. Which values are quiet
// is the clock's business only in when they show, never in whether zero, negatives, NaN or the
// end slip through as quiet.
TEST(ProgressThrottle, OnlyValuesInsideTheBarAreQuiet) {
    form::ProgressThrottle throttle;
    EXPECT_EQ(throttle.setMax(1000), 1000);
    throttle.value(1); // shown or not, as the clock says: the next check is 256 values on
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        bool quiet;
    } rows[] = {{2, true},    {256, true},
                {257, false}, {1000, false},
                {0, false},   {-0.0f, false},
                {-1, false},  {-inf, false},
                {inf, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const auto& row : rows)
        EXPECT_EQ(throttle.quiet(row.value), row.quiet) << row.value;
    EXPECT_EQ(throttle.value(0), 0);
    EXPECT_EQ(throttle.value(1000), 1000);
    EXPECT_EQ(throttle.value(-3), 0);
}

} // namespace
} // namespace quillet
