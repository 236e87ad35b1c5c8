/*
 * Tests how win32::LocaleNumberText reads numbers. A table of cases pairs a locale's decimal
 * separator and negative sign with a text and the value toNumber must give, and checks that the
 * other separator is refused. A second test writes speeds with integralText under three number
 * formats and checks that toNumber reads each one back unchanged.
 */
#include "locale_number_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillet {
namespace {

struct NumberCase {
    const char* name;
    const char* decimalSeparator;
    const char* negativeSign;
    const char* text;
    // std::nullopt means toNumber must refuse the text, as "4,5" is refused where the separator is
    // ".".
    std::optional<double> value;
};
// Makes each case print by its name alone in gtest output.
void PrintTo(const NumberCase& row, std::ostream* out) {
    *out << row.name;
}

class WindowsNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WindowsNumbers, AcceptWhatTheLocaleWrites) {
    const auto& row = GetParam();
    const win32::LocaleNumberText numbers(row.decimalSeparator, row.negativeSign);
    EXPECT_EQ(numbers.toNumber(row.text), row.value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WindowsNumbers,
    ::testing::Values(NumberCase{"EnglishDecimal", ".", "-", "4.5", 4.5},
                      NumberCase{"EnglishCommaRefused", ".", "-", "4,5", std::nullopt},
                      NumberCase{"GermanDecimalComma", ",", "-", "9,5", 9.5},
                      NumberCase{"GermanDotRefused", ",", "-", "9.5", std::nullopt},
                      NumberCase{"Negative", ",", "-", "-30", -30.0},
                      NumberCase{"Padded", ".", "-", " 90 ", 90.0},
                      NumberCase{"MarkedMinus", ".", "\u200E-", "\u200E-35", -35.0},
                      NumberCase{"Empty", ".", "-", "", std::nullopt},
                      NumberCase{"Letters", ".", "-", "abc", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// Whatever the window shows as a speed, "Change" takes as it stands, in the user's locale too.
TEST(WindowsNumbers, ShownSpeedIsAcceptedUnedited) {
    // The three formats are the default, a decimal comma, and a minus sign preceded by a mark;
    // 1e30 checks that a very large speed survives too.
    for (const auto& numbers : {win32::LocaleNumberText(), win32::LocaleNumberText(",", "-"),
                                win32::LocaleNumberText(".", "\u200F-")})
        for (const double speed : {-35.0, 0.0, 120.0, 1234.0, 1e30}) {
            const std::string shown = numbers.integralText(speed);
            // Compared exactly: every listed speed is a whole number, so whatever integralText
            // writes must read back as the same double.
            EXPECT_EQ(numbers.toNumber(shown), speed) << shown;
        }
}

} // namespace
} // namespace quillet
