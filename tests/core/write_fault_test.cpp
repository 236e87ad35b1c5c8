#include "failing_storage.h"
#include "operation_fakes.h"
#include "plain_number_text.h"
#include "road_error.h"
#include "road_image.h"
#include "road_layout.h"
#include "side_conversion.h"
#include "speed_change.h"
#include "startup_reading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace quillet {
namespace {

using namespace quillet::testing;

enum class Operation { Left, Speed };

struct FaultCase {
    const char* name;
    Operation operation;
    Transfer failing;
    // Enough records for sixteen blocks put a run on two threads.
    std::int32_t primaryCount = 6;
};
void PrintTo(const FaultCase& row, std::ostream* out) {
    *out << row.name;
}

class WriteFault : public ::testing::TestWithParam<FaultCase> {
protected:
    // Blocks of one record, so that a small file takes many writes and each can be made to
    // fail.
    static constexpr std::size_t BlockSize = 236;

    void run(const RoadLocation& location) {
        if (GetParam().operation == Operation::Left) {
            ConvertToLeftHand(location, progress, [] {});
        } else {
            view.speedText = "99";
            changeSpeed(location, state, view, numbers, progress);
        }
    }
    RoadShape shape() const {
        RoadShape result;
        result.primaryCount = GetParam().primaryCount;
        result.secondaryCount = 4;
        return result;
    }
    Bytes expectedAfter() const {
        RoadShape after = shape();
        if (GetParam().operation == Operation::Left)
            after.side = [](std::int32_t, int field) { return -1.5f - static_cast<float>(field); };
        else
            after.storedSpeed = static_cast<float>(99 / 2.9);
        return buildRoad(after);
    }

    TempFolder folder;
    FakeView view{{folder.path()}};
    PlainNumberText numbers;
    RecordingProgress progress;
    EditorState state;
};

TEST_P(WriteFault, StopsAtTheFailingTransferAndARerunFinishes) {
    const Bytes original = buildRoad(shape());
    const Bytes finished = expectedAfter();
    writeBytes(folder.roadFile(), original);
    state = readStartupState({folder.path()}, view, numbers);
    writeBytes(folder.roadFile(), original); // undo the start-up conversion

    FailingTransfer counter{GetParam().failing};
    run({folder.path(), {BlockSize, std::ref(counter)}});
    const int transfers = counter.count;
    ASSERT_GT(transfers, 2);
    writeBytes(folder.roadFile(), original);

    for (int failAt = 1; failAt <= transfers; ++failAt) {
        SCOPED_TRACE("failing transfer " + std::to_string(failAt));
        writeBytes(folder.roadFile(), original);
        FailingTransfer fault{GetParam().failing, failAt};
        try {
            run({folder.path(), {BlockSize, std::ref(fault)}});
            FAIL() << "the failure was not reported";
        } catch (const RoadError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::FileAccess);
            ASSERT_TRUE(error.writtenBefore());
            // How far the run got, once it got anywhere.
            if (GetParam().failing == Transfer::Write || *error.writtenBefore() > 0) {
                EXPECT_NE(std::string(error.what()).find("The "), std::string::npos)
                    << error.what();
            }
            // Below the failure the work is done; from it on the file is as it was.
            const Bytes after = readBytes(folder.roadFile());
            const auto split = static_cast<std::ptrdiff_t>(*error.writtenBefore());
            EXPECT_TRUE(std::equal(after.begin(), after.begin() + split, finished.begin()));
            EXPECT_TRUE(std::equal(after.begin() + split, after.end(), original.begin() + split));
        }
        EXPECT_EQ(fault.count, failAt) << "went on after the failure";
        run({folder.path(), {BlockSize}});
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), finished));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, WriteFault,
    ::testing::Values(FaultCase{"LeftHandWrite", Operation::Left, Transfer::Write},
                      FaultCase{"SpeedWrite", Operation::Speed, Transfer::Write},
                      FaultCase{"LeftHandRead", Operation::Left, Transfer::Read},
                      FaultCase{"SpeedRead", Operation::Speed, Transfer::Read},
                      FaultCase{"LeftHandWriteOnTwoThreads", Operation::Left, Transfer::Write, 40},
                      FaultCase{"SpeedWriteOnTwoThreads", Operation::Speed, Transfer::Write, 40}),
    [](const auto& row) { return std::string(row.param.name); });

// Another program changes road.bin during a run, at the second write: Quillet never writes
// into a file that is not the one it read, nor over a save that made it shorter; what another
// program wrote into a block already written stays. Where the system can, the run's handle
// keeps the other program out altogether, and the run finishes.
enum class OtherProgram { ShortensInPlace, RenamesANewFileOver, WritesBehindTheRun };

struct ChangeCase {
    const char* name;
    Operation operation;
    OtherProgram other;
};
void PrintTo(const ChangeCase& row, std::ostream* out) {
    *out << row.name;
}

class ChangedDuringTheRun : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedDuringTheRun, LeavesTheOtherProgramsFileAsItWroteIt) {
    const ChangeCase& row = GetParam();
    TempFolder folder;
    RoadShape shape;
    shape.primaryCount = 20;
    shape.secondaryCount = 4;
    const Bytes original = buildRoad(shape);
    RoadShape saved = shape;
    // Shortened to less than where the next write lands; a same-size save stands for the rest.
    saved.primaryCount = row.other == OtherProgram::ShortensInPlace ? 0 : 20;
    saved.seed = 7;
    const Bytes save = buildRoad(saved);
    writeBytes(folder.roadFile(), original);
    PlainNumberText numbers;
    FakeView view{{folder.path()}};
    view.speedText = "99";
    const EditorState state{20, 4, 20 * 236 + 13};

    // An opaque byte of the first record, in the block written first.
    constexpr std::size_t Behind = 8 + 30;
    int writes = 0;
    bool otherWrote = false;
    const StorageFault otherProgram = [&](Transfer transfer, std::int64_t, std::size_t) {
        if (transfer != Transfer::Write || ++writes != 2)
            return std::error_code{};
        try {
            if (row.other == OtherProgram::ShortensInPlace) {
                writeBytes(folder.roadFile(), save);
            } else if (row.other == OtherProgram::RenamesANewFileOver) {
                writeBytes(folder.path() / "road.new", save);
                std::filesystem::rename(folder.path() / "road.new", folder.roadFile());
            } else {
                Bytes now = readBytes(folder.roadFile());
                now[Behind] = ~now[Behind];
                writeBytes(folder.roadFile(), now);
            }
            otherWrote = true;
        } catch (const std::exception&) {
            // Kept out by the run's handle.
        }
        return std::error_code{};
    };
    const RoadLocation location{folder.path(), {236, otherProgram}};
    std::optional<ErrorKind> raised;
    try {
        if (row.operation == Operation::Left)
            ConvertToLeftHand(location, view.progress, [] {});
        else
            changeSpeed(location, state, view, numbers, view.progress);
    } catch (const RoadError& error) {
        raised = error.kind();
        EXPECT_NE(std::string(error.what()).find("changed during the run"), std::string::npos)
            << error.what();
        EXPECT_TRUE(error.writtenBefore());
    }

    RoadShape done = shape;
    if (row.operation == Operation::Left)
        done.side = [](std::int32_t, int field) { return -1.5f - static_cast<float>(field); };
    else
        done.storedSpeed = static_cast<float>(99 / 2.9);
    Bytes finished = buildRoad(done);
#ifdef _WIN32
    EXPECT_FALSE(otherWrote) << "the other program got in during the run";
#endif
    if (!otherWrote) {
        EXPECT_FALSE(raised);
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), finished));
    } else if (row.other == OtherProgram::WritesBehindTheRun) {
        EXPECT_FALSE(raised);
        finished[Behind] = ~finished[Behind];
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), finished));
    } else {
        EXPECT_EQ(raised, ErrorKind::FileChanged);
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), save));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, ChangedDuringTheRun,
    ::testing::Values(
        ChangeCase{"ShortenedInPlaceDuringAConversion", Operation::Left,
                   OtherProgram::ShortensInPlace},
        ChangeCase{"ShortenedInPlaceDuringASpeedChange", Operation::Speed,
                   OtherProgram::ShortensInPlace},
        ChangeCase{"ReplacedDuringAConversion", Operation::Left, OtherProgram::RenamesANewFileOver},
        ChangeCase{"ReplacedDuringASpeedChange", Operation::Speed,
                   OtherProgram::RenamesANewFileOver},
        ChangeCase{"WrittenBehindAConversion", Operation::Left, OtherProgram::WritesBehindTheRun}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace quillet
