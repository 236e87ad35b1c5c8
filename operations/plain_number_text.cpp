/*
 * Reads and writes numbers in '.' form regardless of locale, through from_chars and to_chars,
 * which ignore it.
 */
#include "plain_number_text.h"

#include <charconv>
#include <cmath>

namespace quillet {

// Spaces and tabs are trimmed, and the whole trimmed text must be consumed. Example: " +4.5 "
// gives 4.5, while "+-3" keeps its plus and "1e3x" stops before x, so both give nullopt.
std::optional<double> PlainNumberText::toNumber(const std::string& text) const {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars takes a minus sign but not a plus sign.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

// Below 1e15 the value is truncated through long long, so 4.9 gives "4". Larger values, and NaN,
// use the shortest double text.
std::string PlainNumberText::integralText(double value) const {
    if (value == 0)
        return "0"; // no "-0"
    char buffer[64];
    const auto result =
        std::fabs(value) < 1e15
            ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value))
            : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace quillet
