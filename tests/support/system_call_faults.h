#pragma once

// The system's calls with a test's hand in them: any call can fail, come back short, be
// interrupted or tell another size, at a chosen point.

#include "system_calls.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <system_error>

namespace quillet::testing {

enum class Call { Read, Write, Size, LookUp, Flush, Close };

// What a call does instead of the system's answer: fails with `error` (nothing moved, but a
// close closes all the same), or moves at most `moves` bytes, or tells `size` as the file's.
struct Answer {
    std::error_code error = {};
    std::optional<std::size_t> moves = {};
    std::optional<std::int64_t> size = {};
};

// Asked before each call, with where it starts and how many bytes it would move (0 for a call
// that moves none); nullopt lets the system answer.
using Decide =
    std::function<std::optional<Answer>(Call call, std::int64_t offset, std::size_t size)>;

SystemCalls callsWith(Decide decide);

// Calls that take 100 µs a write and never fail, so that a run lasts several frames of the
// progress bar.
SystemCalls slowCalls();

// The `failAt`-th call of the kind `failing` answers `answer`, by default as a failing disk
// would, or, given a `badByte`, the first of that kind over that byte, as a bad sector would;
// counts them all and keeps where the answered one starts.
struct FailingCall {
    Call failing = Call::Write;
    int failAt = 0;
    Answer answer = {.error = std::make_error_code(std::errc::io_error)};
    std::int64_t badByte = -1;
    int count = 0;
    std::int64_t failedAt = -1;
    std::optional<Answer> operator()(Call call, std::int64_t offset, std::size_t size);
};

} // namespace quillet::testing
