#pragma once

#include "editor_interfaces.h"

#include <cstdint>

namespace quillet::testing {

// Progress that goes nowhere, but is not optimised away.
class NullProgress final : public ProgressSink {
public:
    void SetMax(float) override {}
    void SetValue(float value) override { last = value; }
    void setEach(std::int32_t first, std::int32_t end) override {
        if (first < end)
            last = static_cast<float>(end - 1);
    }
    volatile float last = 0;
};

} // namespace quillet::testing
