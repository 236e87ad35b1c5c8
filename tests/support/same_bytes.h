/*
 * Compares two byte images as a gtest assertion. On failure it reports either the size difference
 * or the first differing offset with both byte values, instead of printing both files.
 */
#pragma once

#include "road_image.h"

#include <gtest/gtest.h>

namespace quillet::testing {

// Names the first differing offset instead of printing two whole files.
inline ::testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "file is " << actual.size() << " bytes, expected " << expected.size();
    // The sizes are equal here and the contents differ, so mismatch stays within expected and both
    // iterators point at real bytes.
    const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin());
    const auto offset = mismatch.first - actual.begin();
    return ::testing::AssertionFailure() << "first difference at offset " << offset << ": "
                                         << std::to_integer<int>(*mismatch.first) << " instead of "
                                         << std::to_integer<int>(*mismatch.second);
}

} // namespace quillet::testing
