/*
 * Tests the layout arithmetic that turns a record index and a field offset into a 1-based file
 * position, and gives nullopt where the result would not fit in int32. The cases follow 8 + 236 ×
 * record + offset + 1 for primary fields; record 1 at offset 76 gives 8 + 236 + 76 + 1 = 321. The
 * secondary table's count, base and speed positions are checked the same way, with their overflow
 * bounds.
 */
#include "road_layout.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillet {
namespace {

namespace L = layout;

TEST(RoadLayout, SideFieldsAreTheSixteenLateralOffsets) {
    // Four groups of four fields: fields 8 bytes apart within a group, groups starting 52 bytes
    // apart.
    const std::array<std::int32_t, 16> expected = {52,  60,  68,  76,  104, 112, 120, 128,
                                                   156, 164, 172, 180, 208, 216, 224, 232};
    EXPECT_EQ(L::SideFieldOffsets, expected);
}

struct PositionCase {
    const char* name;
    std::int32_t record;
    std::int32_t offsetInRecord;
    // nullopt where any step overflows int32.
    std::optional<std::int32_t> position;
};
void PrintTo(const PositionCase& row, std::ostream* out) {
    *out << row.name;
}

class PrimaryPosition : public ::testing::TestWithParam<PositionCase> {};

// Bound rows: 2,147,483,416 + 8 + 216 + 1 = 2,147,483,641 still fits, while offset 224 gives
// 2,147,483,649, past INT32_MAX. Record -1 at offset 0 is not refused and gives 8 − 236 + 1 =
// −227.
TEST_P(PrimaryPosition, IsCheckedAtEveryStep) {
    const auto& param = GetParam();
    EXPECT_EQ(L::primaryFieldPosition(param.record, param.offsetInRecord), param.position);
}

// 236 × 9,099,506 = 2,147,483,416: the last record index whose multiplication fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrimaryPosition,
    ::testing::Values(PositionCase{"FirstSpeed", 0, 16, 25}, PositionCase{"SideProbe", 1, 76, 321},
                      PositionCase{"SpeedProbe", 3, 16, 733},
                      PositionCase{"LastSideOfSecondRecord", 1, 232, 477},
                      PositionCase{"BoundSpeedFits", 9'099'506, 16, 2'147'483'441},
                      PositionCase{"BoundSideFits", 9'099'506, 208, 2'147'483'633},
                      PositionCase{"BoundSideAt225", 9'099'506, 216, 2'147'483'641},
                      PositionCase{"BoundSideAt233Overflows", 9'099'506, 224, std::nullopt},
                      PositionCase{"BoundSideAt241Overflows", 9'099'506, 232, std::nullopt},
                      PositionCase{"MultiplicationOverflows", 9'099'507, 16, std::nullopt},
                      PositionCase{"NegativeRecord", -1, 0, -227},
                      PositionCase{"MostNegativeRecord", std::numeric_limits<std::int32_t>::min(),
                                   0, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// The count follows the primary table at 9 + 236 × count, and the base is 4 further on. A
// secondary speed sits 12 bytes into each 24-byte record, e.g. 249 + 12 = 261 and 261 + 24 = 285.
TEST(RoadLayout, SecondaryTableFollowsThePrimaryTable) {
    // PrimaryCount 0: count at offset 8, table at offset 12.
    EXPECT_EQ(L::secondaryCountPosition(0), 9);
    EXPECT_EQ(L::secondaryBasePosition(0), 13);
    // PrimaryCount 1, two secondary records: speeds at offsets 260 and 284.
    EXPECT_EQ(L::secondaryCountPosition(1), 245);
    EXPECT_EQ(L::secondaryBasePosition(1), 249);
    EXPECT_EQ(L::secondarySpeedPosition(249, 0), 261);
    EXPECT_EQ(L::secondarySpeedPosition(249, 1), 285);
    EXPECT_EQ(L::secondaryCountPosition(3), 717);
    EXPECT_EQ(L::secondaryBasePosition(3), 721);
    // Base plus 12 is one past INT32_MAX.
    EXPECT_EQ(L::secondarySpeedPosition(std::numeric_limits<std::int32_t>::max() - 11, 0),
              std::nullopt);
    // 24 × 89,478,485 = 2,147,483,640; adding 13 + 12 passes INT32_MAX.
    EXPECT_EQ(L::secondarySpeedPosition(13, 89'478'485), std::nullopt);
}

} // namespace
} // namespace quillet
