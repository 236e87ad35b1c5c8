/*
 * Tests changeSpeed on road files made by buildRoad. The typed text becomes text / 2.9 in the
 * speed field of each primary and secondary record, and every other byte keeps the value buildRoad
 * gave it. Each case calls start() to get an EditorState from readStartupState, then calls
 * change(), which logs the system calls into events and records the progress bar's calls. The
 * checks cover which bytes are written and where, the bar's values, and the order of writes,
 * flushes and the close. Bad text, a short file and counts that cannot fit must each be refused
 * before the file or the bar is touched.
 */
#include "operation_fakes.h"
#include "plain_number_text.h"
#include "road_error.h"
#include "road_image.h"
#include "road_layout.h"
#include "speed_change.h"
#include "speed_units.h"
#include "startup_reading.h"
#include "system_call_faults.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using namespace quillet::testing;

struct SpeedTest : ::testing::Test {
    // The file read back can be compared with buildRoad of the same shape, because start() leaves
    // the file as it was built.
    RoadShape shape(std::int32_t primary, std::int32_t secondary) {
        RoadShape result;
        result.primaryCount = primary;
        result.secondaryCount = secondary;
        result.side = [](std::int32_t, int) { return 0.0f; }; // no conversion at start-up
        return result;
    }
    EditorState start() { return readStartupState({folder.path()}, view, numbers); }
    // The text goes into the view before the call, because changeSpeed reads the speed from the
    // view and reports it back in a SpeedTextError.
    void change(const EditorState& state, const std::string& text) {
        view.speedText = text;
        changeSpeed({folder.path(), {.calls = callsWith(logCalls(events))}}, state, view, numbers,
                    progress);
    }
    std::vector<std::string> events;
    TempFolder folder;
    FakeView view{{folder.path()}};
    PlainNumberText numbers;
    RecordingProgress progress;
};

struct SpeedCase {
    const char* name;
    std::int32_t primaryCount;
    std::int32_t secondaryCount;
    std::string typed;
    float stored;
    // A value of 0 checks that a speed field ending exactly at the end of the file is still
    // written.
    std::size_t trailingBytes = 16;
};
void PrintTo(const SpeedCase& row, std::ostream* out) {
    *out << row.name;
}

class SpeedChange : public SpeedTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedChange, WritesTheSpeedIntoEveryRecordAndNothingElse) {
    const auto& param = GetParam();
    RoadShape before = shape(param.primaryCount, param.secondaryCount);
    before.trailingBytes = param.trailingBytes;
    writeBytes(folder.roadFile(), buildRoad(before));
    const EditorState state = start();

    change(state, param.typed);

    // Only storedSpeed differs from before, so if the whole file is equal, no byte outside the
    // speed fields changed.
    RoadShape after = before;
    after.storedSpeed = param.stored;
    EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), buildRoad(after)));
    // The bar's maximum is set to the record count, then comes a 0, then one value per record
    // counting from 0, then a 0 again. For example, 4 + 3 records give Max 7, Value 0, Values 0 to
    // 6, Value 0, and the Empty case gives Max 0 and two 0 values.
    std::vector<ProgressCall> calls = {
        {ProgressCall::Max, float(param.primaryCount + param.secondaryCount)},
        {ProgressCall::Value, 0}};
    for (std::int32_t record = 0; record < param.primaryCount + param.secondaryCount; ++record)
        calls.push_back({ProgressCall::Value, float(record)});
    calls.push_back({ProgressCall::Value, 0});
    EXPECT_EQ(progress.calls, calls);
    EXPECT_EQ(view.beeps, 0);
    // The text stays as typed, including the spaces in " 90 ".
    EXPECT_EQ(view.speedText, param.typed);
    // On the disk before the bar drops back; the speed probe's field last, after the rest are.
    using Events = std::vector<std::string>;
    // Record 3 is the speed probe. With more than 3 primaries, its field is written after a first
    // flush of the other fields; otherwise there is one write and one flush, and with no records
    // only the close.
    const bool writes = param.primaryCount + param.secondaryCount > 0;
    const Events durable = param.primaryCount > 3
                               ? Events{"write", "flush", "write", "flush", "close"}
                           : writes ? Events{"write", "flush", "close"}
                                    : Events{"close"};
    EXPECT_EQ(merged(events), durable);
}

// "120" stores about 41.38. Negatives and decimals are accepted, and spaces around the number are
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Speeds, SpeedChange,
    ::testing::Values(SpeedCase{"Typical", 4, 3, "120", static_cast<float>(120 / 2.9)},
                      SpeedCase{"Negative", 4, 3, "-30", static_cast<float>(-30 / 2.9)},
                      SpeedCase{"Decimal", 4, 1, "4.5", static_cast<float>(4.5 / 2.9)},
                      SpeedCase{"Padded", 4, 1, " 90 ", static_cast<float>(90 / 2.9)},
                      SpeedCase{"NoPrimary", 0, 3, "60", static_cast<float>(60 / 2.9)},
                      SpeedCase{"NoSecondary", 2, 0, "60", static_cast<float>(60 / 2.9)},
                      SpeedCase{"Empty", 0, 0, "5", static_cast<float>(5 / 2.9)},
                      SpeedCase{"NothingAfterTheLastRecord", 5, 2, "70",
                                static_cast<float>(70 / 2.9), 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SpeedTest, WritesGoToTheSpeedOfEachRecordInOrder) {
    // PrimaryCount 2 and SecondaryCount 3 give SecondaryBase 485: writes at 25, 261, 497, 521, 545.
    writeBytes(folder.roadFile(), buildRoad(shape(2, 3)));
    const EditorState state = start();
    ASSERT_EQ(state.SecondaryBase, 485);
    change(state, "29");
    const Bytes after = readBytes(folder.roadFile());
    // Positions count from one, so each is read at position - 1. 24 and 260 are one 236-byte
    // record apart, and 496, 520 and 544 step 24 bytes through the secondary table that starts at
    // 485.
    for (const std::int64_t position : {25, 261, 497, 521, 545})
        EXPECT_EQ(getFloat(after, position - 1), static_cast<float>(29 / 2.9)) << position;
}

class SpeedTextRefused : public SpeedTest, public ::testing::WithParamInterface<std::string> {};

// Each text must fail as NotANumber with the text reported back, the file unchanged byte for byte,
// and no progress call.
TEST_P(SpeedTextRefused, BeforeTheFileOrTheProgressBarIsTouched) {
    const Bytes original = buildRoad(shape(4, 3));
    writeBytes(folder.roadFile(), original);
    const EditorState state = start();
    try {
        change(state, GetParam());
        FAIL() << "accepted \"" << GetParam() << "\"";
    } catch (const SpeedTextError& error) {
        EXPECT_EQ(error.reason, SpeedTextError::Reason::NotANumber);
        EXPECT_EQ(error.text, GetParam());
    }
    EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), original));
    EXPECT_TRUE(progress.calls.empty());
    // The file is not even opened: with it gone, the text is still what is reported.
    std::filesystem::remove(folder.roadFile());
    EXPECT_THROW(change(state, GetParam()), SpeedTextError);
}

INSTANTIATE_TEST_SUITE_P(Texts, SpeedTextRefused,
                         ::testing::Values("", "   ", "abc", "12a", "1,5", "nan", "inf", "-", "+"),
                         [](const auto& row) {
                             // Test names allow only letters, digits and underscores, so any other
                             // character becomes _ followed by its code. For example, "1,5"
                             // becomes Text1_445 and "" becomes just Text.
                             std::string name = "Text";
                             for (const char c : row.param)
                                 name += std::isalnum(static_cast<unsigned char>(c))
                                             ? std::string(1, c)
                                             : "_" + std::to_string(int(c));
                             return name;
                         });

struct ShortCase {
    const char* name;
    std::int32_t cut; // bytes removed from the end
    std::int32_t primaryCount;
    std::int32_t secondaryCount;
};
void PrintTo(const ShortCase& row, std::ostream* out) {
    *out << row.name;
}

class ShortFile : public SpeedTest, public ::testing::WithParamInterface<ShortCase> {};

// The EditorState comes from the whole file and only then is the file cut, so only changeSpeed's
// own length check can find the missing bytes.
TEST_P(ShortFile, IsRefusedWithNothingWritten) {
    const auto& param = GetParam();
    RoadShape whole = shape(param.primaryCount, param.secondaryCount);
    whole.trailingBytes = 0;
    Bytes bytes = buildRoad(whole);
    writeBytes(folder.roadFile(), bytes);
    const EditorState state = start();
    bytes.resize(bytes.size() - static_cast<std::size_t>(param.cut));
    writeBytes(folder.roadFile(), bytes);
    try {
        change(state, "80");
        FAIL() << "wrote into a short file";
    } catch (const RoadError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::FileTooShort);
    }
    EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), bytes));
    EXPECT_TRUE(progress.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Cuts, ShortFile,
                         ::testing::Values(ShortCase{"LastSecondarySpeedCut", 9, 2, 3},
                                           ShortCase{"SecondaryTableMissing", 72, 2, 3},
                                           ShortCase{"LastPrimarySpeedCut", 221, 2, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SpeedTest, StateFromAnotherFileIsCheckedAgainstThisOne) {
    writeBytes(folder.roadFile(), buildRoad(shape(2, 1)));
    // These states are built by hand, not read from this small file. 9'099'507 primaries must be
    // refused as too many, and 2 primaries plus INT32_MAX secondaries, whose sum overflows int32,
    // must also be reported as TooManyRecords.
    const EditorState tooMany{9'099'507, 0, 13};
    EXPECT_THROW(change(tooMany, "50"), RoadError);
    const EditorState sumOverflows{2, std::numeric_limits<std::int32_t>::max(), 485};
    try {
        change(sumOverflows, "50");
        FAIL();
    } catch (const RoadError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::TooManyRecords);
    }
    EXPECT_TRUE(progress.calls.empty());
}

} // namespace
} // namespace quillet
