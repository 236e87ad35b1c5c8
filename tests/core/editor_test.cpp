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
Bytes road(Side side, bool mixed = false, float kmh = 90) {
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

enum class Trouble { None, Missing, Folder, Device, NegativeCount, HugeCount, Refused };

struct StartCase {
    const char* name;
    Side side;
    bool mixed;
    Trouble trouble;
    Refusal refusal; // with Trouble::Refused
    bool loads;
    std::optional<DriveSide> shown;
    int beeps;
    const char* inMessage; // nullptr: no message at all
};
void PrintTo(const StartCase& row, std::ostream* out) {
    *out << row.name;
}

class EditorStart : public EditorTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(EditorStart, ShowsTheFileOrSaysWhyNot) {
    const StartCase& row = GetParam();
    Bytes bytes = road(row.side, row.mixed);
    if (row.trouble == Trouble::NegativeCount)
        putInt32(bytes, L::PrimaryCountOffset, -3);
    if (row.trouble == Trouble::HugeCount)
        putInt32(bytes, L::PrimaryCountOffset, 9'099'507);
    std::unique_ptr<RefusedWrites> refused;
    if (row.trouble == Trouble::Refused) {
        refused = std::make_unique<RefusedWrites>(row.refusal, folder.path(), bytes);
        if (!refused->active())
            GTEST_SKIP() << refused->whyNot();
    } else if (row.trouble == Trouble::Folder) {
        std::filesystem::create_directory(folder.roadFile());
    } else if (row.trouble == Trouble::Device) {
#ifdef _WIN32
        GTEST_SKIP() << "no device files here";
#else
        std::filesystem::create_symlink("/dev/null", folder.roadFile());
#endif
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
    if (row.trouble == Trouble::Folder || row.trouble == Trouble::Device ||
        row.trouble == Trouble::Missing)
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
        EXPECT_TRUE(sameBytes(onDisk(), road(Side::Right)));
        EXPECT_EQ(window.shown, DriveSide::Right);
        EXPECT_EQ(window.messages.size(), 1u);
    }
}

constexpr auto Right = DriveSide::Right;
constexpr auto Left = DriveSide::Left;
constexpr auto NoSide = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Files, EditorStart,
    ::testing::Values(
        StartCase{"RightHand", Side::Right, false, Trouble::None, {}, true, Right, 1, nullptr},
        StartCase{"LeftHand", Side::Left, false, Trouble::None, {}, true, Left, 1, nullptr},
        StartCase{"NoSide", Side::None, false, Trouble::None, {}, true, NoSide, 0, nullptr},
        StartCase{
            "NoRoadBin", Side::None, false, Trouble::Missing, {}, false, NoSide, 0, "cannot find"},
        StartCase{"RoadBinIsAFolder",
                  Side::None,
                  false,
                  Trouble::Folder,
                  {},
                  false,
                  NoSide,
                  0,
                  "is a folder"},
        StartCase{"RoadBinLinksToADevice",
                  Side::None,
                  false,
                  Trouble::Device,
                  {},
                  false,
                  NoSide,
                  0,
                  "not a regular file"},
        StartCase{"NegativeRecordCount",
                  Side::None,
                  false,
                  Trouble::NegativeCount,
                  {},
                  false,
                  NoSide,
                  0,
                  "cannot be"},
        StartCase{"CountPastTheFormat",
                  Side::None,
                  false,
                  Trouble::HugeCount,
                  {},
                  false,
                  NoSide,
                  0,
                  "more than a road file"},
        // A file that may not be changed shows all the same; a conversion it needs is refused.
        StartCase{"ReadOnlyWithNothingToConvert", Side::Right, false, Trouble::Refused,
                  Refusal::NoWriteBits, true, Right, 1, nullptr},
        StartCase{"ImmutableToConvert", Side::Right, true, Trouble::Refused, Refusal::Immutable,
                  true, NoSide, 0, "road.bin"},
        StartCase{"AnotherUsersToConvert", Side::Right, true, Trouble::Refused, Refusal::OtherOwner,
                  true, NoSide, 0, "road.bin"},
        StartCase{"OnAReadOnlyDiskToConvert", Side::Right, true, Trouble::Refused,
                  Refusal::ReadOnlyMedium, true, NoSide, 0, "road.bin"},
        StartCase{"HeldOpenByTheGameToConvert", Side::Right, true, Trouble::Refused,
                  Refusal::HeldOpen, true, NoSide, 0, "road.bin"}),
    [](const auto& row) { return std::string(row.param.name); });

enum class Action { ChooseLeft, ChooseRight, Change };
enum class Cause { None, CutShort, Removed, FailingWrite, Refused };
enum class During { Nothing, ChooseRight, Close };
enum class Content { AsBefore, PartlyLeftHand, LeftHand, Speed120 };

struct RunCase {
    const char* name;
    Action action;
    const char* typed;
    Cause cause;
    Refusal refusal; // with Cause::Refused
    During during;
    const char* inMessage; // nullptr: no message at all
    Content after;
    int beeps;
    bool retried; // the cause gone, the same action again gives the wanted content
    bool offersRestart = false;
    bool restartAnswer = false;
};
void PrintTo(const RunCase& row, std::ostream* out) {
    *out << row.name;
}

class EditorRun : public EditorTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(EditorRun, WritesOrSaysWhyNot) {
    const RunCase& row = GetParam();
    const Bytes original = road(Side::Right);
    writeBytes(folder.roadFile(), original);
    int writes = 0;
    std::optional<FailingStorage> storage;
    if (row.cause == Cause::FailingWrite)
        storage.emplace([&writes](std::int64_t, std::size_t) {
            return ++writes == 3 ? std::make_error_code(std::errc::no_space_on_device)
                                 : std::error_code{};
        });
    // Blocks of one record, so that the failing write comes half-way.
    make({layout::PrimaryRecordSize});
    ASSERT_TRUE(editor->load());
    window.beeps = 0;
    window.values.clear();
    window.maximum = -1;

    Bytes before = original;
    std::unique_ptr<RefusedWrites> refused;
    if (row.cause == Cause::CutShort) {
        before.resize(before.size() - 30);
        writeBytes(folder.roadFile(), before);
    } else if (row.cause == Cause::Removed) {
        std::filesystem::remove(folder.roadFile());
    } else if (row.cause == Cause::Refused) {
        refused = std::make_unique<RefusedWrites>(row.refusal, folder.path(), before);
        if (!refused->active())
            GTEST_SKIP() << refused->whyNot();
    }
    window.speed = row.typed;
    window.offersRestart = row.offersRestart;
    window.answer = row.restartAnswer;
    bool interrupted = false;
    window.duringRun = [&](float value) {
        if (value < 1 || interrupted || row.during == During::Nothing)
            return;
        interrupted = true;
        if (row.during == During::ChooseRight)
            editor->chooseSide(DriveSide::Right);
        if (row.during == During::Close) {
            EXPECT_FALSE(editor->mayClose());
        }
        EXPECT_EQ(window.beeps, 0); // the first run is still going
    };
    const auto act = [&] {
        if (row.action == Action::Change)
            editor->changeSpeed();
        else
            editor->chooseSide(row.action == Action::ChooseLeft ? DriveSide::Left
                                                                : DriveSide::Right);
    };
    const auto content = [&](Content wanted) {
        return wanted == Content::AsBefore   ? before
               : wanted == Content::LeftHand ? road(Side::Left)
                                             : road(Side::Right, false, 120);
    };

    act();

    EXPECT_EQ(interrupted, row.during != During::Nothing);
    if (row.inMessage) {
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_TRUE(contains(window.messages[0], row.inMessage)) << window.messages[0];
    } else {
        EXPECT_TRUE(window.messages.empty()) << window.messages[0];
    }
    EXPECT_EQ(window.bar, 0);
    EXPECT_EQ(window.beeps, row.beeps);
    // What the window shows is the side the file has: a failed conversion puts it back.
    EXPECT_EQ(window.shown, row.after == Content::LeftHand ? Left : Right);
    EXPECT_EQ(window.questions.size(), row.offersRestart ? 1u : 0u);
    EXPECT_EQ(window.restarts, row.restartAnswer ? 1 : 0);
    EXPECT_EQ(window.closes, row.during == During::Close || row.restartAnswer ? 1 : 0);
    if (row.cause == Cause::Removed) {
        EXPECT_FALSE(std::filesystem::exists(folder.roadFile()));
    } else if (row.after == Content::PartlyLeftHand) {
        EXPECT_FALSE(sameBytes(onDisk(), before));
        EXPECT_FALSE(sameBytes(onDisk(), road(Side::Left)));
    } else {
        EXPECT_TRUE(sameBytes(onDisk(), content(row.after)));
    }
    if (!row.inMessage && row.during == During::Nothing && row.after != Content::AsBefore) {
        EXPECT_EQ(window.maximum, row.action == Action::Change ? 10 : 5);
        ASSERT_GE(window.values.size(), 2u);
        EXPECT_EQ(window.values.back(), 0); // dropped back at the end
    }
    if (row.action == Action::ChooseLeft && row.after == Content::LeftHand &&
        row.during == During::Nothing) {
        // A click on the side already shown leaves the file as it is.
        act();
        EXPECT_EQ(window.beeps, row.beeps);
    }
    if (row.retried) {
        if (refused)
            refused->lift();
        if (row.cause == Cause::Removed)
            writeBytes(folder.roadFile(), before);
        act();
        EXPECT_EQ(window.messages.size(), 1u);
        EXPECT_TRUE(sameBytes(onDisk(), content(row.action == Action::Change ? Content::Speed120
                                                                             : Content::LeftHand)));
        EXPECT_EQ(window.shown, row.action == Action::Change ? Right : Left);
    }
}

using enum Action;
using enum Cause;
using enum Content;

INSTANTIATE_TEST_SUITE_P(
    Runs, EditorRun,
    ::testing::Values(
        RunCase{"LeftHandOnARightHandFile",
                ChooseLeft,
                "",
                None,
                {},
                During::Nothing,
                nullptr,
                LeftHand,
                1,
                false},
        RunCase{"RightHandAgain",
                ChooseRight,
                "",
                None,
                {},
                During::Nothing,
                nullptr,
                AsBefore,
                0,
                false},
        RunCase{"ChangeWritesEverySpeed",
                Change,
                "120",
                None,
                {},
                During::Nothing,
                nullptr,
                Speed120,
                0,
                false},
        RunCase{"NotANumber", Change, "abc", None, {}, During::Nothing, "km/h", AsBefore, 0, false},
        RunCase{
            "EmptySpeedBox", Change, "", None, {}, During::Nothing, "empty", AsBefore, 0, false},
        RunCase{"FileCutShort",
                Change,
                "80",
                CutShort,
                {},
                During::Nothing,
                "bytes long",
                AsBefore,
                0,
                false},
        RunCase{"FileGoneBeforeASpeedChange",
                Change,
                "120",
                Removed,
                {},
                During::Nothing,
                "cannot find",
                AsBefore,
                0,
                true},
        RunCase{"FileGoneBeforeAConversion",
                ChooseLeft,
                "",
                Removed,
                {},
                During::Nothing,
                "cannot find",
                AsBefore,
                0,
                true},
        RunCase{"FailedWriteSaysHowFarItGot",
                ChooseLeft,
                "",
                FailingWrite,
                {},
                During::Nothing,
                "records were converted",
                PartlyLeftHand,
                0,
                true},
        // The click that arrives during a run waits for its end; so does a close.
        RunCase{"ClickOnTheOtherSideDuringARun",
                ChooseLeft,
                "",
                None,
                {},
                During::ChooseRight,
                nullptr,
                AsBefore,
                2,
                false},
        RunCase{"CloseDuringARun",
                ChooseLeft,
                "",
                None,
                {},
                During::Close,
                nullptr,
                LeftHand,
                1,
                false},
        // A file that may not be changed: nothing is written, and once the cause is gone the
        // same button works.
        RunCase{"ConvertImmutable", ChooseLeft, "", Refused, Refusal::Immutable, During::Nothing,
                "road.bin", AsBefore, 0, true},
        RunCase{"ConvertAnotherUsers", ChooseLeft, "", Refused, Refusal::OtherOwner,
                During::Nothing, "road.bin", AsBefore, 0, true},
        RunCase{"ConvertWithoutWriteBits", ChooseLeft, "", Refused, Refusal::NoWriteBits,
                During::Nothing, "road.bin", AsBefore, 0, true},
        RunCase{"ConvertOnAReadOnlyDisk", ChooseLeft, "", Refused, Refusal::ReadOnlyMedium,
                During::Nothing, "road.bin", AsBefore, 0, true},
        RunCase{"ConvertHeldOpenByTheGame", ChooseLeft, "", Refused, Refusal::HeldOpen,
                During::Nothing, "road.bin", AsBefore, 0, true},
        RunCase{"ChangeSpeedImmutable", Change, "120", Refused, Refusal::Immutable, During::Nothing,
                "road.bin", AsBefore, 0, true},
        RunCase{"ChangeSpeedHeldOpenByTheGame", Change, "120", Refused, Refusal::HeldOpen,
                During::Nothing, "road.bin", AsBefore, 0, true},
        // Where rights would help, the user is asked to start Quillet again with them.
        RunCase{"AnotherUsersRestartedAsAdministrator", ChooseLeft, "", Refused,
                Refusal::OtherOwner, During::Nothing, nullptr, AsBefore, 0, false, true, true},
        RunCase{"AnotherUsersNotRestarted", Change, "120", Refused, Refusal::OtherOwner,
                During::Nothing, nullptr, AsBefore, 0, false, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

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
