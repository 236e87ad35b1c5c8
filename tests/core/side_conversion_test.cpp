#include "operation_fakes.h"
#include "road_error.h"
#include "road_file.h"
#include "road_image.h"
#include "road_layout.h"
#include "side_conversion.h"
#include "system_call_faults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillet {
namespace {

using namespace quillet::testing;

struct ConversionTest : ::testing::Test {
    void convert(DriveSide target, std::size_t blockSize = FileOptions{}.blockSize) {
        const RoadLocation location{folder.path(), {blockSize, callsWith(logCalls(events))}};
        const auto beep = [this] {
            ++beeps;
            events.push_back("beep");
        };
        events.clear();
        if (target == DriveSide::Left)
            ConvertToLeftHand(location, progress, beep);
        else
            ConvertToRightHand(location, progress, beep);
    }
    TempFolder folder;
    RecordingProgress progress;
    int beeps = 0;
    std::vector<std::string> events;
};

const float NaN = std::numeric_limits<float>::quiet_NaN();

// Side values of one record, by field, including the awkward ones; two records in four carry
// no side at all, so that records with nothing to flip follow those with something.
float mixedSide(std::int32_t record, int field) {
    if (record % 4 >= 2)
        return record % 2 == 0 ? 0.0f : -0.0f;
    static const float values[format::SideFieldOffsets.size()] = {
        1, -2, 0, 3, -0.0f, NaN, 4.5f, -7, 1e-40f, -1e-40f, 3e38f, -3e38f, 8, -8, 0.25f, -0.25f};
    return values[field] * (record % 2 == 0 ? 1.0f : -1.0f);
}

// Every record on the right-hand side but for one field, a different one in each record, so
// that each lane of the record loop must catch its own.
float oneLeftHandField(std::int32_t record, int field) {
    return (field == record % 16 ? -1.0f : 1.0f) * (2.0f + static_cast<float>(field));
}
float oneRightHandField(std::int32_t record, int field) {
    return -oneLeftHandField(record, field);
}

struct ConversionCase {
    const char* name;
    DriveSide target;
    std::int32_t primaryCount;
    std::int32_t secondaryCount;
    std::size_t trailingBytes;
    std::size_t blockSize;
    float (*side)(std::int32_t record, int field) = mixedSide;
};
void PrintTo(const ConversionCase& row, std::ostream* out) {
    *out << row.name;
}

class Conversion : public ConversionTest, public ::testing::WithParamInterface<ConversionCase> {
public:
    void checkConversion(const ConversionCase& param) {
        RoadShape shape;
        shape.primaryCount = param.primaryCount;
        shape.secondaryCount = param.secondaryCount;
        shape.trailingBytes = param.trailingBytes;
        shape.side = param.side;
        writeBytes(folder.roadFile(), buildRoad(shape));

        convert(param.target, param.blockSize);

        RoadShape expected = shape;
        expected.side = [&](std::int32_t record, int field) {
            const float value = param.side(record, field);
            const bool flip = param.target == DriveSide::Left ? value > 0 : value < 0;
            return flip ? -value : value;
        };
        const bool changed = !sameBytes(buildRoad(shape), buildRoad(expected));
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), buildRoad(expected)));
        EXPECT_EQ(beeps, 1);
        // On the disk before the beep; nothing to flush where nothing was written.
        using Events = std::vector<std::string>;
        const Events durable =
            changed ? Events{"write", "flush", "close", "beep"} : Events{"close", "beep"};
        EXPECT_EQ(merged(events), durable);

        std::vector<ProgressCall> calls = {{ProgressCall::Max, float(param.primaryCount - 1)},
                                           {ProgressCall::Value, 0}};
        for (std::int32_t record = 0; record < param.primaryCount; ++record)
            calls.push_back({ProgressCall::Value, float(record)});
        calls.push_back({ProgressCall::Value, 0});
        EXPECT_EQ(progress.calls, calls);

        // A second run finds nothing left to flip.
        const Bytes once = readBytes(folder.roadFile());
        convert(param.target, param.blockSize);
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), once));
        EXPECT_EQ(merged(events), (Events{"close", "beep"}));
    }
};

TEST_P(Conversion, FlipsOnlyTheSideFieldsOfTheWrongSign) {
    checkConversion(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Files, Conversion,
    ::testing::Values(
        ConversionCase{"LeftOneRecord", DriveSide::Left, 1, 2, 0, 1u << 20},
        ConversionCase{"RightOneRecord", DriveSide::Right, 1, 2, 0, 1u << 20},
        ConversionCase{"LeftNoRecords", DriveSide::Left, 0, 3, 5, 1u << 20},
        ConversionCase{"LeftManyRecordsBlocksOfARecord", DriveSide::Left, 9, 4, 33, 236},
        ConversionCase{"RightManyRecordsUnevenBlocks", DriveSide::Right, 9, 4, 33, 300},
        ConversionCase{"LeftManyBlocks", DriveSide::Left, 101, 4, 33, 236},
        ConversionCase{"RightManyUnevenBlocks", DriveSide::Right, 99, 4, 0, 1000},
        ConversionCase{"LeftNoSecondaryTable", DriveSide::Left, 5, 0, 0, 1u << 20},
        // Blocks of the size a pass takes, records cut between them.
        ConversionCase{"RightBlocksOfTheDefaultSize", DriveSide::Right, 20000, 1, 0,
                       FileOptions{}.blockSize},
        ConversionCase{"LeftBlocksOfAMebibyte", DriveSide::Left, 14000, 1, 0, 1u << 20},
        ConversionCase{"RightOneWrongFieldARecord", DriveSide::Right, 40, 1, 0, 1u << 20,
                       oneLeftHandField},
        ConversionCase{"LeftOneWrongFieldARecord", DriveSide::Left, 40, 1, 0, 1u << 20,
                       oneRightHandField}),
    [](const auto& row) { return std::string(row.param.name); });

// Another handle writes a byte between two side fields of a record already converted, while
// the conversion still holds that record's block: both the flips and that write must stay.
class WritingDuringTheRun final : public ProgressSink {
public:
    explicit WritingDuringTheRun(const TempFolder& folder) : folder_(folder) {}
    void SetMax(float) override {}
    void SetValue(float value) override {
        if (value != 2 || written_)
            return;
        written_ = true;
        RoadFile other(RoadLocation{folder_.path()});
        other.WriteFloat32(static_cast<std::int32_t>(ForeignOffset) + 1, ForeignValue);
        other.close();
    }
    static constexpr std::int64_t ForeignOffset =
        format::PrimaryTableOffset + format::SideFieldOffsets[0] + 4;
    static constexpr float ForeignValue = 9.5f;

private:
    const TempFolder& folder_;
    bool written_ = false;
};

class ConversionBesideAnotherHandle
    : public ConversionTest,
      public ::testing::WithParamInterface<std::pair<const char*, float (*)(std::int32_t, int)>> {};

TEST_P(ConversionBesideAnotherHandle, KeepsTheOtherHandlesWrite) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets one handle at a time change the file";
#endif
    RoadShape shape;
    shape.primaryCount = 4;
    shape.side = GetParam().second;
    writeBytes(folder.roadFile(), buildRoad(shape));
    WritingDuringTheRun writing(folder);
    ConvertToLeftHand(RoadLocation{folder.path()}, writing, [] {});

    RoadShape expected = shape;
    expected.side = [&shape](std::int32_t record, int field) {
        const float value = shape.side(record, field);
        return value > 0 ? -value : value;
    };
    Bytes expectedBytes = buildRoad(expected);
    putFloat(expectedBytes, WritingDuringTheRun::ForeignOffset, WritingDuringTheRun::ForeignValue);
    EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), expectedBytes));
}

INSTANTIATE_TEST_SUITE_P(Files, ConversionBesideAnotherHandle,
                         ::testing::Values(std::make_pair(
                                               "EveryFieldToFlip",
                                               +[](std::int32_t, int) { return 2.0f; }),
                                           std::make_pair("SomeFieldsToFlip", &mixedSide)),
                         [](const auto& row) { return std::string(row.param.first); });

TEST_F(ConversionTest, RecordOfTheFirstExampleGetsThreeOrOneWrites) {
    RoadShape shape;
    shape.primaryCount = 1;
    shape.side = [](std::int32_t, int field) {
        const float values[] = {1, -2, 0, 3};
        return field < 4 ? values[field] : 0.0f;
    };
    const Bytes original = buildRoad(shape);
    writeBytes(folder.roadFile(), original);
    convert(DriveSide::Left);
    Bytes left = readBytes(folder.roadFile());
    EXPECT_EQ(getFloat(left, 8 + 52), -1.0f);
    EXPECT_EQ(getFloat(left, 8 + 60), -2.0f);
    EXPECT_EQ(getFloat(left, 8 + 68), 0.0f);
    EXPECT_EQ(getFloat(left, 8 + 76), -3.0f);
    convert(DriveSide::Right);
    Bytes right = readBytes(folder.roadFile());
    EXPECT_EQ(getFloat(right, 8 + 52), 1.0f);
    EXPECT_EQ(getFloat(right, 8 + 60), 2.0f);
    EXPECT_EQ(getFloat(right, 8 + 76), 3.0f);
}

TEST_F(ConversionTest, EmptyFileWritesNothingAndStillBeeps) {
    writeBytes(folder.roadFile(), {});
    convert(DriveSide::Left);
    EXPECT_EQ(std::filesystem::file_size(folder.roadFile()), 0u);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(progress.calls,
              (std::vector<ProgressCall>{
                  {ProgressCall::Max, -1}, {ProgressCall::Value, 0}, {ProgressCall::Value, 0}}));
}

// A file that ends inside the table: fields past the end read as zero and are never written,
// and a field cut by the end is not written either, so the file never grows.
class TruncatedConversion : public ConversionTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(TruncatedConversion, ConvertsWhatIsThereAndKeepsTheLength) {
    RoadShape shape;
    shape.primaryCount = 3;
    // Zeros among the fields, the cut record's too: they carry no side and stay as they are.
    shape.side = [](std::int32_t, int field) {
        return field % 4 == 1 ? 0.0f : 1.5f + static_cast<float>(field);
    };
    const Bytes whole = buildRoad(shape);
    const Bytes original(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(GetParam()));
    writeBytes(folder.roadFile(), original);

    convert(DriveSide::Left);

    Bytes expected = original;
    for (std::int32_t record = 0; record < 3; ++record)
        for (const auto offset : format::SideFieldOffsets) {
            const auto at = primaryFieldOffset(record, offset);
            if (at + 4 <= static_cast<std::int64_t>(expected.size()) && getFloat(expected, at) > 0)
                putFloat(expected, at, -getFloat(expected, at));
        }
    EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), expected));
    EXPECT_EQ(progress.values().size(), 3u + 2u);
    EXPECT_EQ(beeps, 1);
}

// Cut inside record 1's first side field, between records, inside record 2's last one and
// just after it.
INSTANTIATE_TEST_SUITE_P(Lengths, TruncatedConversion,
                         ::testing::Values(8, 298, 480, 714, 716, 718),
                         [](const auto& row) { return "Bytes" + std::to_string(row.param); });

// A file all on the right-hand side but for one field of its last record, each of the sixteen
// in turn: the record must be found out by that field alone, before any other needed a flip.
class OneWrongField : public ConversionTest, public ::testing::WithParamInterface<int> {};

TEST_P(OneWrongField, IsFlippedWhereverItStands) {
    const int wrong = GetParam();
    RoadShape shape;
    shape.primaryCount = 3;
    shape.side = [wrong](std::int32_t record, int field) {
        return (record == 2 && field == wrong ? -1.0f : 1.0f) * (2.0f + static_cast<float>(field));
    };
    writeBytes(folder.roadFile(), buildRoad(shape));
    convert(DriveSide::Right);
    RoadShape expected = shape;
    expected.side = [](std::int32_t, int field) { return 2.0f + static_cast<float>(field); };
    EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), buildRoad(expected)));
}

INSTANTIATE_TEST_SUITE_P(Fields, OneWrongField, ::testing::Range(0, 16), [](const auto& row) {
    return "AtOffset" +
           std::to_string(format::SideFieldOffsets[static_cast<std::size_t>(row.param)]);
});

// A count no road file can have is refused as damaged before anything is written, with no
// beep: past the last addressable record, or negative, as the start-up refuses it.
TEST_F(ConversionTest, ImpossibleCountIsRefusedBeforeAnyWrite) {
    const struct {
        std::int32_t count;
        ErrorKind kind;
    } rows[] = {{9'099'507, ErrorKind::TooManyRecords},
                {std::numeric_limits<std::int32_t>::max(), ErrorKind::TooManyRecords},
                {-4, ErrorKind::NegativeCount},
                {std::numeric_limits<std::int32_t>::min(), ErrorKind::NegativeCount}};
    for (const auto& row : rows) {
        Bytes bytes = buildRoad({});
        putInt32(bytes, format::CountOffset, row.count);
        writeBytes(folder.roadFile(), bytes);
        progress.calls.clear();
        try {
            convert(DriveSide::Left);
            ADD_FAILURE() << "converted with count " << row.count;
        } catch (const RoadError& error) {
            EXPECT_EQ(error.kind(), row.kind) << row.count;
        }
        EXPECT_TRUE(sameBytes(readBytes(folder.roadFile()), bytes)) << row.count;
        EXPECT_TRUE(progress.calls.empty());
    }
    EXPECT_EQ(beeps, 0);
}

} // namespace
} // namespace quillet
