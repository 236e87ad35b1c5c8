#pragma once

// The facts of any kind of RoadError, for tests that go over many kinds.

#include "road_error.h"

#include <cstdint>
#include <optional>
#include <system_error>

namespace quillet::testing {

// The system's cause; empty for kinds that have none.
inline std::error_code causeOf(const RoadError& error) {
    return std::visit(
        [](const auto& facts) -> std::error_code {
            if constexpr (requires { facts.cause; })
                return facts.cause;
            else
                return {};
        },
        error.facts);
}

// Where a failed transfer started.
inline std::optional<std::int64_t> byteOf(const RoadError& error) {
    return std::visit(
        [](const auto& facts) -> std::optional<std::int64_t> {
            if constexpr (requires { facts.at; })
                return facts.at;
            else
                return std::nullopt;
        },
        error.facts);
}

} // namespace quillet::testing
