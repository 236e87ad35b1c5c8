#pragma once

#include "road_file.h"

#include <chrono>
#include <thread>

namespace quillet::testing {

// Storage that takes 100 µs a write and never fails, so that a run lasts several frames of the
// progress bar.
inline StorageFault slowStorage() {
    return [](Transfer transfer, std::int64_t, std::size_t) {
        if (transfer == Transfer::Write)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return std::error_code{};
    };
}

// Storage whose `failAt`-th transfer of the kind `failing` fails with `error`, by default as a
// full or failing disk would, or, given a `badByte`, the first of that kind over that byte, as a
// bad sector would; counts them all and keeps where the failed one starts.
struct FailingTransfer {
    Transfer failing = Transfer::Write;
    int failAt = 0;
    int count = 0;
    std::error_code error = std::make_error_code(std::errc::io_error);
    std::int64_t badByte = -1;
    std::int64_t failedAt = -1;
    std::error_code operator()(Transfer transfer, std::int64_t offset, std::size_t size) {
        if (transfer != failing)
            return {};
        ++count;
        const bool fails = badByte < 0 ? count == failAt
                                       : failedAt < 0 && offset <= badByte &&
                                             badByte < offset + static_cast<std::int64_t>(size);
        if (!fails)
            return {};
        failedAt = offset;
        return error;
    }
};

} // namespace quillet::testing
