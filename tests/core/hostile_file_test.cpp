/*
 * Feeds malformed road files through each file operation and checks that each one either finishes
 * or throws a RoadError of the expected kind. Each table row supplies a byte builder and, per
 * operation, the refusal it expects. The test writes the row's bytes into a temporary folder. It
 * then runs start-up reading, both hand conversions and, only if start-up succeeded, a speed
 * change, in that order on the same file. expectOutcome snapshots the file around every run, so a
 * refusal is shown to leave the bytes untouched and any run to keep the length.
 */
#include "operation_fakes.h"
#include "plain_number_text.h"
#include "road_error.h"
#include "road_image.h"
#include "road_layout.h"
#include "side_conversion.h"
#include "speed_change.h"
#include "startup_reading.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillet {
namespace {

using namespace quillet::testing;

// What each operation makes of a file a user may really have: done, or refused with a kind.
struct HostileCase {
    const char* name;
    std::function<Bytes()> file;
    // An empty optional means the operation must finish; a value is the ErrorKind its thrown
    // RoadError must carry.
    std::optional<ErrorKind> startup;
    // Left-hand and right-hand conversion are both checked against this one expectation.
    std::optional<ErrorKind> conversion;
    std::optional<ErrorKind> speed; // not run when the start-up reading fails
};
// Lets gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const HostileCase& row, std::ostream* out) {
    *out << row.name;
}

// Builds a valid two-primary, one-secondary road, then overwrites only the 32-bit field at
// format::CountOffset, so the stated count disagrees with the records present; withCount(50)
// claims fifty records in a file holding far fewer.
Bytes withCount(std::int32_t primaryCount) {
    RoadShape shape;
    shape.primaryCount = 2;
    shape.secondaryCount = 1;
    Bytes bytes = buildRoad(shape);
    putInt32(bytes, format::CountOffset, primaryCount);
    return bytes;
}

// keep truncates the built file to its first keep bytes; the SIZE_MAX default leaves it whole
// because std::min then picks the real size, while road(0, 0, 8) keeps at most eight bytes.
Bytes road(std::int32_t primary, std::int32_t secondary, std::size_t keep = SIZE_MAX) {
    RoadShape shape;
    shape.primaryCount = primary;
    shape.secondaryCount = secondary;
    Bytes bytes = buildRoad(shape);
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

class HostileFile : public ::testing::TestWithParam<HostileCase> {
protected:
    // Runs one operation; a refused one must leave the file as it was. Every run keeps the
    // file's length.
    bool expectOutcome(const std::function<void()>& operation, std::optional<ErrorKind> refusal) {
        // Taken before the operation so both the untouched-on-refusal check and the length check
        // have a baseline.
        const Bytes before = readBytes(folder.roadFile());
        bool done = true;
        try {
            operation();
            // Reached only when the operation returned normally, so a row that expected a refusal
            // fails here.
            EXPECT_FALSE(refusal) << "was not refused";
        } catch (const RoadError& error) {
            done = false;
            // Wrapping the kind in std::optional compares it directly with the row; an unexpected
            // refusal compares unequal to an empty optional and fails.
            EXPECT_EQ(std::optional(error.kind()), refusal);
            EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), before));
        }
        // Runs on both paths, so even a successful operation must not grow or shrink the file.
        EXPECT_EQ(readBytes(folder.roadFile()).size(), before.size());
        // The result lets the caller skip a later step that needs an earlier one to have
        // succeeded.
        return done;
    }

    TempFolder folder;
    FakeView view{{folder.path()}};
    PlainNumberText numbers;
    RecordingProgress progress;
};

TEST_P(HostileFile, EveryOperationCompletesOrIsRefusedCleanly) {
    const auto& param = GetParam();
    writeBytes(folder.roadFile(), param.file());
    // Filled only by a successful start-up reading; changeSpeed needs it, which is why that step
    // is guarded by started.
    EditorState state;
    const bool started = expectOutcome(
        [&] { state = readStartupState({folder.path()}, view, numbers); }, param.startup);
    expectOutcome([&] { ConvertToLeftHand({folder.path()}, progress, [] {}); }, param.conversion);
    expectOutcome([&] { ConvertToRightHand({folder.path()}, progress, [] {}); }, param.conversion);
    if (started) {
        // Set just before the speed change so the view supplies a readable number and only the
        // file decides the outcome.
        view.speedText = "70";
        expectOutcome([&] { changeSpeed({folder.path()}, state, view, numbers, progress); },
                      param.speed);
    }
}

// Short alias that keeps the table rows on one line.
const auto TooShort = ErrorKind::FileTooShort;

// In the count rows, start-up and conversions refuse only a negative count or one past the
// overflow bound, while a count the file cannot hold is refused by the speed change alone;
// 9'099'506 and 9'099'507 sit on either side of that bound.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileFile,
    ::testing::Values(
        HostileCase{"Empty", [] { return Bytes{}; }, {}, {}, {}},
        HostileCase{"CountOnly", [] { return road(0, 0, 8); }, {}, {}, {}},
        HostileCase{"ZeroRecords", [] { return road(0, 0); }, {}, {}, {}},
        HostileCase{"OneRecord", [] { return road(1, 1); }, {}, {}, {}},
        HostileCase{"NegativeCount",
                    [] { return withCount(-7); },
                    ErrorKind::NegativeCount,
                    ErrorKind::NegativeCount,
                    {}},
        HostileCase{"CountPastTheEnd", [] { return withCount(50); }, {}, {}, TooShort},
        HostileCase{
            "CountAtTheOverflowBound", [] { return withCount(9'099'506); }, {}, {}, TooShort},
        HostileCase{"CountPastTheOverflowBound",
                    [] { return withCount(9'099'507); },
                    ErrorKind::TooManyRecords,
                    ErrorKind::TooManyRecords,
                    {}},
        // Its last secondary record, count − 1, lies below the 32-bit range.
        HostileCase{"SecondaryCountAtTheBottomOfTheRange",
                    [] {
                        // Starts from a valid file so that the one patched field is the only
                        // hostile part.
                        Bytes bytes = road(2, 1);
                        putInt32(bytes, primaryFieldOffset(2, 0),
                                 std::numeric_limits<std::int32_t>::min());
                        return bytes;
                    },
                    {},
                    {},
                    ErrorKind::TooManyRecords},
        HostileCase{"EndsInsideARecord", [] { return road(4, 3, 700); }, {}, {}, TooShort},
        HostileCase{"EndsInsideTheSecondaryTable",
                    [] { return road(4, 3, 8 + 236 * 4 + 4 + 30); },
                    {},
                    {},
                    TooShort}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace quillet
