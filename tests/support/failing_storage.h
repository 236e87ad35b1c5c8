#pragma once

#include "native_file.h"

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

} // namespace quillet::testing
