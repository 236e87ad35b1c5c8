#pragma once

#include "native_file.h"

#include <chrono>
#include <thread>
#include <utility>

namespace quillet::testing {

// Storage that fails as a full or failing disk would, below every handle, for as long as
// this lives.
class FailingStorage {
public:
    explicit FailingStorage(StorageFault fault) { storageFault = std::move(fault); }
    ~FailingStorage() { storageFault = nullptr; }
    FailingStorage(const FailingStorage&) = delete;
    FailingStorage& operator=(const FailingStorage&) = delete;
};

// Storage that takes 100 µs a write and never fails, so that a run lasts several frames of the
// progress bar.
inline FailingStorage slowStorage() {
    return FailingStorage([](std::int64_t, std::size_t) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        return std::error_code{};
    });
}

} // namespace quillet::testing
