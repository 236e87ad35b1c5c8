#pragma once

#include "editor_interfaces.h"

namespace quillet {

// Numbers written with '.' and no grouping, whatever the C library's locale: for tests,
// tools and anything that runs without the user's locale.
class PlainNumberText final : public NumberText {
public:
    std::optional<double> toNumber(const std::string& text) const override;
    std::string integralText(double value) const override;
};

} // namespace quillet
