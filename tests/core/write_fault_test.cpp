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
    // Where not negative, the byte whose transfer fails; else each transfer in turn.
    std::int64_t badByte = -1;
    std::int32_t primaryCount = 6;
};
void PrintTo(const FaultCase& row, std::ostream* out) {
    *out << row.name;
}

class WriteFault : public ::testing::TestWithParam<FaultCase> {
protected:
    // Blocks of one record, so that a small file takes many writes and each can be made to
    // fail, and records are cut by the blocks' edges.
    static constexpr std::size_t BlockSize = 236;

    void run(const RoadLocation& location) {
        progress.calls.clear();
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
    // Where the last field the run writes for progress value `value` ends.
    std::int64_t fieldsEnd(float value) const {
        const auto record = static_cast<std::int32_t>(value);
        const std::int32_t primary = GetParam().primaryCount;
        if (GetParam().operation == Operation::Left)
            return primaryFieldOffset(record, format::SideFieldOffsets.back()) + 4;
        if (record < primary)
            return primaryFieldOffset(record, format::PrimarySpeedOffset) + 4;
        return secondaryFieldOffset(primary, record - primary, format::SecondarySpeedOffset) + 4;
    }
    // The run stopped at the failing transfer: it said where and why, below the point it names
    // the work is done and from there on the file is as it was, it counted the records done as
    // they are on disk, and the bar showed none that is not.
    void expectStoppedThere(const RoadError& error, const FailingTransfer& fault,
                            const Bytes& original, const Bytes& finished) {
        const FaultCase& row = GetParam();
        EXPECT_EQ(error.kind, row.failing == Transfer::Read    ? ErrorKind::ReadFailed
                              : row.failing == Transfer::Write ? ErrorKind::WriteFailed
                                                               : ErrorKind::CheckFailed);
        EXPECT_EQ(error.cause, fault.error);
        if (row.failing != Transfer::Check) {
            EXPECT_EQ(error.at, fault.failedAt);
        }
        ASSERT_TRUE(error.writtenBefore);
        const Bytes after = readBytes(folder.roadFile());
        const auto split = static_cast<std::ptrdiff_t>(*error.writtenBefore);
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + split, finished.begin()));
        EXPECT_TRUE(std::equal(after.begin() + split, after.end(), original.begin() + split));
        const std::int64_t unfinished =
            std::mismatch(after.begin(), after.end(), finished.begin()).first - after.begin();
        const std::vector<float> values = progress.values();
        for (std::size_t call = 1; call < values.size(); ++call)
            EXPECT_LE(fieldsEnd(values[call]), unfinished) << "progress " << values[call];
        // Failed before the run began: nothing written, nothing to count.
        if (!error.run) {
            EXPECT_TRUE(sameBytes(after, original));
            return;
        }
        const auto doneOnDisk = [&](std::int32_t first, std::int32_t count) {
            std::int32_t done = 0;
            while (done < count && fieldsEnd(static_cast<float>(first + done)) <= unfinished)
                ++done;
            return done;
        };
        EXPECT_EQ(error.run->done, doneOnDisk(0, row.primaryCount));
        EXPECT_EQ(error.run->count, row.primaryCount);
        if (row.operation == Operation::Speed) {
            EXPECT_EQ(error.run->secondaryDone, doneOnDisk(row.primaryCount, 4));
        }
    }

    TempFolder folder;
    FakeView view{{folder.path()}};
    PlainNumberText numbers;
    RecordingProgress progress;
    EditorState state;
};

TEST_P(WriteFault, StopsAtTheFailingTransferAndARerunFinishes) {
    const FaultCase& row = GetParam();
    const Bytes original = buildRoad(shape());
    const Bytes finished = expectedAfter();
    writeBytes(folder.roadFile(), original);
    state = readStartupState({folder.path()}, view, numbers);

    FailingTransfer counter{row.failing};
    writeBytes(folder.roadFile(), original); // undo the start-up conversion
    run({folder.path(), {BlockSize, std::ref(counter)}});
    const int transfers = row.badByte < 0 ? counter.count : 1;
    ASSERT_GT(counter.count, 2);

    for (int failAt = 1; failAt <= transfers; ++failAt) {
        SCOPED_TRACE("failing transfer " + std::to_string(failAt));
        writeBytes(folder.roadFile(), original);
        FailingTransfer fault{row.failing, failAt};
        fault.badByte = row.badByte;
        try {
            run({folder.path(), {BlockSize, std::ref(fault)}});
            FAIL() << "the failure was not reported";
        } catch (const RoadError& error) {
            expectStoppedThere(error, fault, original, finished);
        }
        if (row.badByte < 0) {
            EXPECT_EQ(fault.count, failAt) << "went on after the failure";
        }
        run({folder.path(), {BlockSize}});
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), finished));
    }
}

// Blocks start at multiples of 236: block 1 runs from byte 236 to 471 and cuts record 0, which
// runs from byte 8 to 243 (its last side field from 240, its speed at 24).
// A row a case, so that the table reads as one.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Operations, WriteFault,
    ::testing::Values(
        FaultCase{"LeftHandWrite", Operation::Left, Transfer::Write},
        FaultCase{"SpeedWrite", Operation::Speed, Transfer::Write},
        FaultCase{"LeftHandRead", Operation::Left, Transfer::Read},
        FaultCase{"SpeedRead", Operation::Speed, Transfer::Read},
        FaultCase{"LeftHandCheck", Operation::Left, Transfer::Check},
        FaultCase{"SpeedCheck", Operation::Speed, Transfer::Check},
        FaultCase{"LeftHandWriteManyBlocks", Operation::Left, Transfer::Write, -1, 40},
        FaultCase{"SpeedWriteManyBlocks", Operation::Speed, Transfer::Write, -1, 40},
        FaultCase{"LeftHandReadAtABlocksFirstByte", Operation::Left, Transfer::Read, 472},
        FaultCase{"LeftHandReadAtABlocksLastByte", Operation::Left, Transfer::Read, 471},
        FaultCase{"LeftHandReadInARecordCutByABlocksEdge", Operation::Left, Transfer::Read, 240},
        FaultCase{"LeftHandWriteAtABlocksFirstByte", Operation::Left, Transfer::Write, 472},
        FaultCase{"LeftHandWriteAtABlocksLastByte", Operation::Left, Transfer::Write, 471},
        FaultCase{"LeftHandWriteInARecordCutByABlocksEdge", Operation::Left, Transfer::Write, 240},
        FaultCase{"SpeedReadInARecordCutByABlocksEdge", Operation::Speed, Transfer::Read, 240},
        FaultCase{"SpeedWriteInARecordCutByABlocksEdge", Operation::Speed, Transfer::Write, 261}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// Another program changes road.bin during a run: Quillet never writes into a file that is not
// the one it read, nor over a save that made it shorter, and never reports such a run as done;
// what another program wrote into a block already written stays. Where the system can, the
// run's handle keeps the other program out altogether, and the run finishes.
enum class OtherProgram {
    ShortensInPlace,
    RenamesANewFileOver,
    WritesBehindTheRun,
    // Moves the folder away and leaves a link to itself in its place: the path cannot be looked
    // up, so whether the file is still there cannot be told.
    LoopsTheFolder,
};
enum class When {
    BeforeTheSecondWrite,
    AfterTheFirstWrite, // before the next read, so that only the read can tell
    DuringAWalk,        // of a file already on the side, which writes nothing
};

struct ChangeCase {
    const char* name;
    Operation operation;
    OtherProgram other;
    When when = When::BeforeTheSecondWrite;
    // How far the run says it got: the first block's end, or a walk's end.
    std::int64_t doneBefore = 236;
};
void PrintTo(const ChangeCase& row, std::ostream* out) {
    *out << row.name;
}

class ChangedDuringTheRun : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedDuringTheRun, LeavesTheOtherProgramsFileAsItWroteIt) {
    const ChangeCase& row = GetParam();
#ifdef _WIN32
    if (row.other == OtherProgram::LoopsTheFolder)
        GTEST_SKIP() << "Windows keeps the folder of an open file where it is";
#endif
    TempFolder folder;
    RoadShape shape;
    shape.primaryCount = 20;
    shape.secondaryCount = 4;
    const auto leftHand = [](std::int32_t, int field) { return -1.5f - static_cast<float>(field); };
    if (row.when == When::DuringAWalk)
        shape.side = leftHand;
    const Bytes original = buildRoad(shape);
    RoadShape saved = shape;
    saved.seed = 7;
    Bytes save = buildRoad(saved);
    // Shortened to less than the next block reads, so that what is left of the file needs no
    // write; a same-size save stands for the rest.
    if (row.other == OtherProgram::ShortensInPlace)
        save.resize(24);
    writeBytes(folder.roadFile(), original);
    PlainNumberText numbers;
    FakeView view{{folder.path()}};
    view.speedText = "99";
    const EditorState state{20, 4, 20 * 236 + 13};

    const std::filesystem::path moved = folder.path().string() + ".moved";
    // An opaque byte of the first record, in the block written first.
    constexpr std::size_t Behind = 8 + 30;
    int writes = 0, checks = 0, reads = 0;
    bool acted = false, otherWrote = false;
    const auto now = [&](Transfer transfer) {
        writes += transfer == Transfer::Write;
        checks += transfer == Transfer::Check;
        reads += transfer == Transfer::Read;
        switch (row.when) {
        case When::BeforeTheSecondWrite:
            return transfer == Transfer::Check && checks == 2;
        case When::AfterTheFirstWrite:
            return transfer == Transfer::Read && writes == 1;
        case When::DuringAWalk:
            return transfer == Transfer::Read && reads == 3;
        }
        return false;
    };
    const StorageFault otherProgram = [&](Transfer transfer, std::int64_t, std::size_t) {
        if (acted || !now(transfer))
            return std::error_code{};
        acted = true;
        try {
            if (row.other == OtherProgram::ShortensInPlace) {
                writeBytes(folder.roadFile(), save);
            } else if (row.other == OtherProgram::LoopsTheFolder) {
                std::filesystem::rename(folder.path(), moved);
                std::filesystem::create_directory_symlink(folder.path(), folder.path());
            } else if (row.other == OtherProgram::RenamesANewFileOver) {
                writeBytes(folder.path() / "road.new", save);
                std::filesystem::rename(folder.path() / "road.new", folder.roadFile());
            } else {
                Bytes bytes = readBytes(folder.roadFile());
                bytes[Behind] = ~bytes[Behind];
                writeBytes(folder.roadFile(), bytes);
            }
            otherWrote = true;
        } catch (const std::exception&) {
            // Kept out by the run's handle.
        }
        return std::error_code{};
    };
    const RoadLocation location{folder.path(), {236, otherProgram}};
    std::optional<ErrorKind> raised;
    std::error_code cause;
    int beeps = 0;
    try {
        if (row.operation == Operation::Left)
            ConvertToLeftHand(location, view.progress, [&] { ++beeps; });
        else
            changeSpeed(location, state, view, numbers, view.progress);
    } catch (const RoadError& error) {
        raised = error.kind;
        cause = error.cause;
        EXPECT_EQ(error.writtenBefore, row.doneBefore);
        EXPECT_TRUE(error.run);
    }
    ASSERT_TRUE(acted);
    EXPECT_EQ(beeps, row.operation == Operation::Left && !raised ? 1 : 0);

    RoadShape done = shape;
    if (row.operation == Operation::Left)
        done.side = leftHand;
    else
        done.storedSpeed = static_cast<float>(99 / 2.9);
    Bytes finished = buildRoad(done);
#ifdef _WIN32
    EXPECT_FALSE(otherWrote) << "the other program got in during the run";
#endif
    if (!otherWrote) {
        EXPECT_FALSE(raised);
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), finished));
    } else if (row.other == OtherProgram::LoopsTheFolder) {
        // The system's own answer, not a file replaced.
        EXPECT_EQ(raised, ErrorKind::CheckFailed);
        EXPECT_EQ(cause, std::errc::too_many_symbolic_link_levels);
        std::filesystem::remove(folder.path());
        std::filesystem::rename(moved, folder.path());
        const Bytes after = readBytes(folder.roadFile());
        ASSERT_EQ(after.size(), original.size());
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + row.doneBefore, finished.begin()));
        EXPECT_TRUE(std::equal(after.begin() + row.doneBefore, after.end(),
                               original.begin() + row.doneBefore));
    } else if (row.other == OtherProgram::WritesBehindTheRun) {
        EXPECT_FALSE(raised);
        finished[Behind] = ~finished[Behind];
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), finished));
    } else {
        EXPECT_EQ(raised, ErrorKind::FileChanged);
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), save));
    }
}

// A row a case, so that the table reads as one.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Saves, ChangedDuringTheRun,
    ::testing::Values(
        ChangeCase{"ShortenedInPlaceDuringAConversion", Operation::Left, OtherProgram::ShortensInPlace},
        ChangeCase{"ShortenedInPlaceDuringASpeedChange", Operation::Speed, OtherProgram::ShortensInPlace},
        ChangeCase{"ShortenedAfterAConversionsFirstWrite", Operation::Left, OtherProgram::ShortensInPlace, When::AfterTheFirstWrite},
        ChangeCase{"ShortenedAfterASpeedChangesFirstWrite", Operation::Speed, OtherProgram::ShortensInPlace, When::AfterTheFirstWrite},
        ChangeCase{"ShortenedDuringAWalk", Operation::Left, OtherProgram::ShortensInPlace, When::DuringAWalk},
        ChangeCase{"ReplacedDuringAConversion", Operation::Left, OtherProgram::RenamesANewFileOver},
        ChangeCase{"ReplacedDuringASpeedChange", Operation::Speed, OtherProgram::RenamesANewFileOver},
        ChangeCase{"ReplacedDuringAWalk", Operation::Left, OtherProgram::RenamesANewFileOver, When::DuringAWalk, 8 + 20 * 236},
        ChangeCase{"WrittenBehindAConversion", Operation::Left, OtherProgram::WritesBehindTheRun},
        ChangeCase{"FolderLoopedDuringAConversion", Operation::Left, OtherProgram::LoopsTheFolder}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

} // namespace
} // namespace quillet
