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

namespace quillet {
namespace {

using namespace quillet::testing;

enum class Operation { Left, Speed };

struct FaultCase {
    const char* name;
    Operation operation;
    Transfer failing;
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
        result.primaryCount = 6;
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
                      FaultCase{"SpeedRead", Operation::Speed, Transfer::Read}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace quillet
