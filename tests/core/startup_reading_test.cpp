/*
 * Tests readStartupState on road files. It reads the sign of the side probe, selects the "right"
 * or "left" button with one beep per selection, and converts every record's side fields to that
 * side. It then reads the record counts into an EditorState and shows the probe record's speed as
 * rounded text. The conversion runs before the counts are read, so the bad-count tests zero the
 * probe to keep the file unchanged. The cases cover probes of each sign, zero, negative zero and
 * NaN, a mixed file, rounding of the shown speed, an empty file, and counts that are negative,
 * beyond the addressable range, or larger than the file.
 */
#include "operation_fakes.h"
#include "plain_number_text.h"
#include "road_error.h"
#include "road_image.h"
#include "road_layout.h"
#include "startup_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillet {
namespace {

using namespace quillet::testing;

struct StartupTest : ::testing::Test {
    EditorState read() { return readStartupState({folder.path()}, view, numbers); }
    TempFolder folder;
    FakeView view{{folder.path()}};
    PlainNumberText numbers;
};

struct SideCase {
    const char* name;
    float probe;
    std::vector<std::string> selected;
    float sideAfter; // every side field of every record
};
void PrintTo(const SideCase& row, std::ostream* out) {
    *out << row.name;
}

class StartupSide : public StartupTest, public ::testing::WithParamInterface<SideCase> {};

// Every side field holds the probe value, so the conversion finds nothing to flip. The default
// shape has 4 primary and 3 secondary records, which gives a SecondaryBase of 236 * 4 + 13 = 957.
TEST_P(StartupSide, SelectsTheButtonAndRunsItsConversionBeforeReadingTheCounts) {
    RoadShape shape;
    const float probe = GetParam().probe;
    shape.side = [probe](std::int32_t, int) { return probe; };
    writeBytes(folder.roadFile(), buildRoad(shape));

    const EditorState state = read();

    EXPECT_EQ(view.selected, GetParam().selected);
    EXPECT_EQ(view.beeps, static_cast<int>(GetParam().selected.size()));
    RoadShape after = shape;
    const float sideAfter = GetParam().sideAfter;
    after.side = [sideAfter](std::int32_t, int) { return sideAfter; };
    EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), buildRoad(after)));
    EXPECT_EQ(state.PrimaryCount, 4);
    EXPECT_EQ(state.SecondaryCount, 3);
    EXPECT_EQ(state.SecondaryBase, 236 * 4 + 13);
}

// A right-hand probe selects "Right-hand drive", whose conversion finds nothing to flip.
INSTANTIATE_TEST_SUITE_P(Probes, StartupSide,
                         ::testing::Values(SideCase{"Positive", 5.0f, {"right"}, 5.0f},
                                           SideCase{"Negative", -5.0f, {"left"}, -5.0f},
                                           SideCase{"Zero", 0.0f, {}, 0.0f},
                                           SideCase{"NegativeZero", -0.0f, {}, -0.0f},
                                           SideCase{"NaN",
                                                    std::numeric_limits<float>::quiet_NaN(),
                                                    {},
                                                    std::numeric_limits<float>::quiet_NaN()}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(StartupTest, MixedFileIsConvertedToTheProbesSideWhileTheStartupHandleIsOpen) {
    RoadShape shape;
    // Fields where record + field is a multiple of 3 get -1 - field; for example, record 0 field 0
    // gives -1 and record 1 field 2 gives -3. All other fields get 2.
    shape.side = [](std::int32_t record, int field) {
        return (record + field) % 3 == 0 ? -1.0f - static_cast<float>(field) : 2.0f;
    };
    writeBytes(folder.roadFile(), buildRoad(shape));
    // The probe, field 3 of record 1: (1 + 3) % 3 != 0, so positive.
    read();
    EXPECT_EQ(view.selected, std::vector<std::string>{"right"});
    RoadShape after = shape;
    // Taking absolute values means every negative field is expected to be flipped, and the
    // positive ones are expected to stay.
    after.side = [&](std::int32_t record, int field) {
        return std::fabs(shape.side(record, field));
    };
    EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), buildRoad(after)));
}

struct SpeedCase {
    const char* name;
    float stored;
    std::string shown;
};
void PrintTo(const SpeedCase& row, std::ostream* out) {
    *out << row.name;
}

class StartupSpeed : public StartupTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(StartupSpeed, ShowsTheRoundedKmh) {
    RoadShape shape;
    shape.primaryCount = 6;
    shape.storedSpeed = GetParam().stored;
    // Every other primary gets 1000 + record in its speed field, so showing any record other than
    // the probe would give a different text.
    Bytes bytes = buildRoad(shape);
    // Only the probe, record 3, holds the speed to show.
    for (const std::int32_t record : {0, 1, 2, 4, 5})
        putFloat(bytes, primaryFieldOffset(record, format::PrimarySpeedOffset),
                 1000.0f + static_cast<float>(record));
    writeBytes(folder.roadFile(), bytes);
    read();
    EXPECT_EQ(view.speedText, GetParam().shown);
}

// The shown text is stored * 2.9, rounded. 5 * 2.9, about 14.5, shows 14; 15 * 2.9, about 43.5,
// shows 44; 25 * 2.9 shows 72; and -0.1 * 2.9 = -0.29 shows 0 with no sign.
INSTANTIATE_TEST_SUITE_P(
    Probes, StartupSpeed,
    ::testing::Values(SpeedCase{"Typed120", static_cast<float>(120 / 2.9), "120"},
                      SpeedCase{"HalfDownToEven", 5.0f, "14"},
                      SpeedCase{"HalfUpToEven", 15.0f, "44"},
                      SpeedCase{"HalfDownAt72", 25.0f, "72"},
                      SpeedCase{"Negative", static_cast<float>(-35 / 2.9), "-35"},
                      SpeedCase{"Zero", 0.0f, "0"}, SpeedCase{"SmallNegativeIsZero", -0.1f, "0"},
                      SpeedCase{"NaNShowsNothing", std::numeric_limits<float>::quiet_NaN(), ""},
                      SpeedCase{"InfinityShowsNothing", std::numeric_limits<float>::infinity(),
                                ""}),
    [](const auto& row) { return std::string(row.param.name); });

// With zero primaries the SecondaryBase is just 13, and the file must stay at zero bytes.
TEST_F(StartupTest, EmptyFileSelectsNothingAndShowsZero) {
    writeBytes(folder.roadFile(), {});
    const EditorState state = read();
    EXPECT_TRUE(view.selected.empty());
    EXPECT_EQ(view.speedText, "0");
    EXPECT_EQ(state.PrimaryCount, 0);
    EXPECT_EQ(state.SecondaryCount, 0);
    EXPECT_EQ(state.SecondaryBase, 13);
    EXPECT_EQ(std::filesystem::file_size(folder.roadFile()), 0u);
}

struct CountCase {
    const char* name;
    std::int32_t primaryCount;
    ErrorKind kind;
};
void PrintTo(const CountCase& row, std::ostream* out) {
    *out << row.name;
}

class StartupBadCount : public StartupTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(StartupBadCount, IsRefusedWithoutChangingTheFile) {
    Bytes bytes = buildRoad({});
    // A side-less probe, so that no conversion runs before the count is read.
    putFloat(bytes, format::SideProbeOffset, 0.0f);
    putInt32(bytes, format::CountOffset, GetParam().primaryCount);
    writeBytes(folder.roadFile(), bytes);
    try {
        read();
        FAIL() << "accepted the count";
    } catch (const RoadError& error) {
        EXPECT_EQ(error.kind(), GetParam().kind);
    }
    EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), bytes));
}

// Using SecondaryBase = 236 * count + 13, a count of 9'099'507 gives 2'147'483'665, past the int32
// maximum of 2'147'483'647, while 9'099'506 gives 2'147'483'429.
INSTANTIATE_TEST_SUITE_P(
    Counts, StartupBadCount,
    ::testing::Values(CountCase{"MinusOne", -1, ErrorKind::NegativeCount},
                      CountCase{"MostNegative", std::numeric_limits<std::int32_t>::min(),
                                ErrorKind::NegativeCount},
                      CountCase{"PastTheLastAddressable", 9'099'507, ErrorKind::TooManyRecords}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(StartupTest, CountLargerThanTheFileReadsZerosBeyondIt) {
    Bytes bytes = buildRoad({});
    putFloat(bytes, format::SideProbeOffset, 0.0f);
    // A count of 1000 runs far past this file's end. It is still accepted, the secondary count
    // reads as 0, and nothing is written.
    putInt32(bytes, format::CountOffset, 1000);
    writeBytes(folder.roadFile(), bytes);
    const EditorState state = read();
    EXPECT_EQ(state.PrimaryCount, 1000);
    EXPECT_EQ(state.SecondaryCount, 0);
    EXPECT_EQ(state.SecondaryBase, 236 * 1000 + 13);
    EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), bytes));
}

} // namespace
} // namespace quillet
