#include "error_facts.h"
#include "operation_fakes.h"
#include "plain_number_text.h"
#include "road_error.h"
#include "road_image.h"
#include "road_layout.h"
#include "side_conversion.h"
#include "speed_change.h"
#include "startup_reading.h"
#include "system_call_faults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

using namespace quillet::testing;

enum class Operation { Left, Speed };

std::error_code Interrupted() {
    return std::make_error_code(std::errc::interrupted);
}

struct FaultCase {
    const char* name;
    Operation operation;
    Call failing;
    // Where not negative, the byte whose call fails; else each call in turn.
    std::int64_t badByte = -1;
    std::int32_t primaryCount = 6;
    // What the call does instead: by default fails as a failing disk would. A call interrupted
    // or cut short is made again for the rest, and the run finishes.
    Answer answer = {.error = std::make_error_code(std::errc::io_error)};
};
void PrintTo(const FaultCase& row, std::ostream* out) {
    *out << row.name;
}

bool finishesAnyway(const Answer& answer) {
    return answer.error == std::errc::interrupted || answer.moves > 0;
}

// What the run raises for a call that failed with the system's error.
ErrorKind kindFor(Call call, bool underWay) {
    switch (call) {
    case Call::Read: return ErrorKind::ReadFailed;
    case Call::Write: return ErrorKind::WriteFailed;
    case Call::Size:
        // At the open or before the run the file's length; during it, the look at the file.
        return underWay ? ErrorKind::CheckFailed : ErrorKind::SizeFailed;
    case Call::LookUp: return ErrorKind::CheckFailed;
    case Call::Flush: return ErrorKind::FlushFailed;
    case Call::Close: return ErrorKind::CloseFailed;
    }
    return ErrorKind::CheckFailed;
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
    // The speed the next start would show: still the old one, unless the run wrote every field.
    bool probeIsNew(const Bytes& bytes, const Bytes& finished) const {
        return std::equal(finished.begin() + format::SpeedProbeOffset,
                          finished.begin() + format::SpeedProbeOffset + 4,
                          bytes.begin() + format::SpeedProbeOffset);
    }
    bool probeLast() const {
        return GetParam().operation == Operation::Speed && GetParam().primaryCount > 3;
    }
    // The run stopped at the failing call: it said where and why, below the point it names the
    // work is done and from there on the file is as it was, it counted the records done as they
    // are on disk, and the bar showed none that is not. The speed probe's field is written last.
    void expectStoppedThere(const RoadError& error, const FailingCall& fault, const Bytes& original,
                            const Bytes& finished) {
        const FaultCase& row = GetParam();
        EXPECT_EQ(error.kind(), kindFor(row.failing, error.run.has_value()));
        EXPECT_EQ(causeOf(error), row.answer.moves == 0
                                      ? std::make_error_code(std::errc::no_space_on_device)
                                      : fault.answer.error);
        if (row.failing == Call::Read || row.failing == Call::Write) {
            EXPECT_EQ(byteOf(error), fault.failedAt);
        }
        ASSERT_TRUE(error.writtenBefore);
        const Bytes after = readBytes(folder.roadFile());
        Bytes target = finished;
        const bool allWritten = error.run && error.run->done == row.primaryCount;
        if (probeLast()) {
            EXPECT_EQ(probeIsNew(after, finished), allWritten) << "the speed probe";
            if (!allWritten)
                std::copy_n(original.begin() + format::SpeedProbeOffset, 4,
                            target.begin() + format::SpeedProbeOffset);
        }
        const auto split = static_cast<std::ptrdiff_t>(*error.writtenBefore);
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + split, target.begin()));
        EXPECT_TRUE(std::equal(after.begin() + split, after.end(), original.begin() + split));
        const std::int64_t unfinished =
            std::mismatch(after.begin(), after.end(), target.begin()).first - after.begin();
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
        const bool probeCounted = probeLast() && !allWritten && doneOnDisk(0, row.primaryCount) > 3;
        EXPECT_EQ(error.run->done, doneOnDisk(0, row.primaryCount) - (probeCounted ? 1 : 0));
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

TEST_P(WriteFault, StopsAtTheFailingCallAndARerunFinishes) {
    const FaultCase& row = GetParam();
    const Bytes original = buildRoad(shape());
    const Bytes finished = expectedAfter();
    writeBytes(folder.roadFile(), original);
    state = readStartupState({folder.path()}, view, numbers);

    FailingCall counter{row.failing};
    writeBytes(folder.roadFile(), original); // undo the start-up conversion
    run({folder.path(), {BlockSize, callsWith(std::ref(counter))}});
    const int calls = row.badByte < 0 ? counter.count : 1;
    ASSERT_GT(counter.count, 0);

    for (int failAt = 1; failAt <= calls; ++failAt) {
        SCOPED_TRACE("failing call " + std::to_string(failAt));
        writeBytes(folder.roadFile(), original);
        FailingCall fault{row.failing, failAt, row.answer, row.badByte};
        try {
            run({folder.path(), {BlockSize, callsWith(std::ref(fault))}});
            EXPECT_TRUE(finishesAnyway(row.answer)) << "the failure was not reported";
        } catch (const RoadError& error) {
            EXPECT_FALSE(finishesAnyway(row.answer)) << "stopped at a call it could make again";
            expectStoppedThere(error, fault, original, finished);
        }
        if (finishesAnyway(row.answer)) {
            EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), finished));
            continue;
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
        FaultCase{"LeftHandWrite", Operation::Left, Call::Write},
        FaultCase{"SpeedWrite", Operation::Speed, Call::Write},
        FaultCase{"LeftHandRead", Operation::Left, Call::Read},
        FaultCase{"SpeedRead", Operation::Speed, Call::Read},
        FaultCase{"LeftHandLookUp", Operation::Left, Call::LookUp},
        FaultCase{"SpeedLookUp", Operation::Speed, Call::LookUp},
        FaultCase{"LeftHandSize", Operation::Left, Call::Size},
        FaultCase{"SpeedSize", Operation::Speed, Call::Size},
        FaultCase{"LeftHandFlush", Operation::Left, Call::Flush},
        // The first flush comes before the speed probe's field, the second ends the run.
        FaultCase{"SpeedFlush", Operation::Speed, Call::Flush},
        FaultCase{"SpeedFlushWithoutAProbe", Operation::Speed, Call::Flush, -1, 3},
        FaultCase{"LeftHandClose", Operation::Left, Call::Close},
        FaultCase{"SpeedClose", Operation::Speed, Call::Close},
        FaultCase{"LeftHandWriteOfNoBytes", Operation::Left, Call::Write, -1, 6, {.moves = 0}},
        FaultCase{"SpeedWriteOfNoBytes", Operation::Speed, Call::Write, -1, 6, {.moves = 0}},
        FaultCase{"LeftHandShortWrite", Operation::Left, Call::Write, -1, 6, {.moves = 3}},
        FaultCase{"SpeedShortRead", Operation::Speed, Call::Read, -1, 6, {.moves = 5}},
        FaultCase{"LeftHandInterruptedRead", Operation::Left, Call::Read, -1, 6, {.error = Interrupted()}},
        FaultCase{"SpeedInterruptedWrite", Operation::Speed, Call::Write, -1, 6, {.error = Interrupted()}},
        FaultCase{"LeftHandInterruptedFlush", Operation::Left, Call::Flush, -1, 6, {.error = Interrupted()}},
        FaultCase{"SpeedInterruptedFlush", Operation::Speed, Call::Flush, -1, 6, {.error = Interrupted()}},
        FaultCase{"LeftHandWriteManyBlocks", Operation::Left, Call::Write, -1, 40},
        FaultCase{"SpeedWriteManyBlocks", Operation::Speed, Call::Write, -1, 40},
        FaultCase{"LeftHandReadAtABlocksFirstByte", Operation::Left, Call::Read, 472},
        FaultCase{"LeftHandReadAtABlocksLastByte", Operation::Left, Call::Read, 471},
        FaultCase{"LeftHandReadInARecordCutByABlocksEdge", Operation::Left, Call::Read, 240},
        FaultCase{"LeftHandWriteAtABlocksFirstByte", Operation::Left, Call::Write, 472},
        FaultCase{"LeftHandWriteAtABlocksLastByte", Operation::Left, Call::Write, 471},
        FaultCase{"LeftHandWriteInARecordCutByABlocksEdge", Operation::Left, Call::Write, 240},
        FaultCase{"SpeedReadInARecordCutByABlocksEdge", Operation::Speed, Call::Read, 240},
        FaultCase{"SpeedWriteInARecordCutByABlocksEdge", Operation::Speed, Call::Write, 261}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// Another program changes road.bin during a run: Quillet never writes into a file that is not
// the one it read, nor over a save that made it shorter, and never reports such a run as done;
// what another program wrote into a block already written stays. Where the system can, the
// run's handle keeps the other program out altogether, and the run finishes.
enum class OtherProgram {
    ShortensInPlace,
    // Cuts only the bytes after the run's last field: shorter all the same.
    TrimsTheTail,
    // Adds bytes at the end: the file Quillet read is all there, and the run goes on.
    Lengthens,
    RenamesANewFileOver,
    Deletes,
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

// The look at the file before each write: by its path here, by its handle's size on Windows.
#ifdef _WIN32
constexpr Call LookBeforeAWrite = Call::Size;
#else
constexpr Call LookBeforeAWrite = Call::LookUp;
#endif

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
    if (row.other == OtherProgram::TrimsTheTail)
        save.resize(original.size() - 8);
    writeBytes(folder.roadFile(), original);
    PlainNumberText numbers;
    FakeView view{{folder.path()}};
    view.speedText = "99";
    const EditorState state{20, 4, 20 * 236 + 13};

    const std::filesystem::path moved = folder.path().string() + ".moved";
    const Bytes added(5, std::byte{0x5A});
    // An opaque byte of the first record, in the block written first.
    constexpr std::size_t Behind = 8 + 30;
    int writes = 0, checks = 0, reads = 0;
    bool acted = false, otherWrote = false;
    const auto now = [&](Call call) {
        writes += call == Call::Write;
        checks += call == LookBeforeAWrite;
        reads += call == Call::Read;
        switch (row.when) {
        case When::BeforeTheSecondWrite: return call == LookBeforeAWrite && checks == 2;
        case When::AfterTheFirstWrite: return call == Call::Read && writes == 1;
        case When::DuringAWalk: return call == Call::Read && reads == 3;
        }
        return false;
    };
    const Decide otherProgram = [&](Call call, std::int64_t, std::size_t) -> std::optional<Answer> {
        if (acted || !now(call))
            return std::nullopt;
        acted = true;
        try {
            switch (row.other) {
            case OtherProgram::ShortensInPlace:
            case OtherProgram::TrimsTheTail: writeBytes(folder.roadFile(), save); break;
            case OtherProgram::Lengthens: {
                std::ofstream out(folder.roadFile(), std::ios::binary | std::ios::app);
                out.write(reinterpret_cast<const char*>(added.data()),
                          static_cast<std::streamsize>(added.size()));
                if (!out.flush())
                    return std::nullopt;
                break;
            }
            case OtherProgram::LoopsTheFolder:
                std::filesystem::rename(folder.path(), moved);
                std::filesystem::create_directory_symlink(folder.path(), folder.path());
                break;
            case OtherProgram::RenamesANewFileOver:
                writeBytes(folder.path() / "road.new", save);
                std::filesystem::rename(folder.path() / "road.new", folder.roadFile());
                break;
            case OtherProgram::Deletes: std::filesystem::remove(folder.roadFile()); break;
            case OtherProgram::WritesBehindTheRun: {
                Bytes bytes = readBytes(folder.roadFile());
                bytes[Behind] = ~bytes[Behind];
                writeBytes(folder.roadFile(), bytes);
                break;
            }
            }
            otherWrote = true;
        } catch (const std::exception&) {
            // Kept out by the run's handle.
        }
        return std::nullopt;
    };
    const RoadLocation location{folder.path(), {236, callsWith(otherProgram)}};
    std::optional<ErrorKind> raised;
    std::error_code cause;
    std::optional<ChangedUnderHandle> how;
    int beeps = 0;
    try {
        if (row.operation == Operation::Left)
            ConvertToLeftHand(location, view.progress, [&] { ++beeps; });
        else
            changeSpeed(location, state, view, numbers, view.progress);
    } catch (const RoadError& error) {
        raised = error.kind();
        cause = causeOf(error);
        if (const auto* changed = std::get_if<errors::FileChanged>(&error.facts))
            how = changed->how;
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
    // Appending is no change to what Quillet read, and Windows need not keep it out.
    if (row.other != OtherProgram::Lengthens) {
        EXPECT_FALSE(otherWrote) << "the other program got in during the run";
    }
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
    } else if (row.other == OtherProgram::WritesBehindTheRun ||
               row.other == OtherProgram::Lengthens) {
        EXPECT_FALSE(raised);
        if (row.other == OtherProgram::Lengthens)
            finished.insert(finished.end(), added.begin(), added.end());
        else
            finished[Behind] = ~finished[Behind];
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), finished));
    } else {
        EXPECT_EQ(raised, ErrorKind::FileChanged);
        const bool shorter =
            row.other == OtherProgram::ShortensInPlace || row.other == OtherProgram::TrimsTheTail;
        EXPECT_EQ(how, shorter ? ChangedUnderHandle::Shortened : ChangedUnderHandle::Replaced);
        if (row.other == OtherProgram::Deletes)
            EXPECT_FALSE(std::filesystem::exists(folder.roadFile()));
        else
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
        ChangeCase{"TailTrimmedDuringASpeedChange", Operation::Speed, OtherProgram::TrimsTheTail},
        ChangeCase{"LengthenedDuringAConversion", Operation::Left, OtherProgram::Lengthens},
        ChangeCase{"LengthenedDuringASpeedChange", Operation::Speed, OtherProgram::Lengthens},
        ChangeCase{"ReplacedDuringAConversion", Operation::Left, OtherProgram::RenamesANewFileOver},
        ChangeCase{"ReplacedDuringASpeedChange", Operation::Speed, OtherProgram::RenamesANewFileOver},
        ChangeCase{"ReplacedDuringAWalk", Operation::Left, OtherProgram::RenamesANewFileOver, When::DuringAWalk, 8 + 20 * 236},
        ChangeCase{"DeletedDuringAConversion", Operation::Left, OtherProgram::Deletes},
        ChangeCase{"WrittenBehindAConversion", Operation::Left, OtherProgram::WritesBehindTheRun},
        ChangeCase{"FolderLoopedDuringAConversion", Operation::Left, OtherProgram::LoopsTheFolder}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

} // namespace
} // namespace quillet
