#pragma once

#include "editor_interfaces.h"

#include <string>

namespace quillet::win32 {

// Numbers as the user writes them under Windows: the decimal separator and minus sign of
// the user's locale, no group separators. Accepts what it shows, and what the Qt window
// accepts: plain integers and decimals, with a sign.
class LocaleNumberText final : public NumberText {
public:
    // The user's locale.
    LocaleNumberText();
    LocaleNumberText(std::string decimalSeparator, std::string negativeSign);
    std::optional<double> toNumber(const std::string& text) const override;
    std::string integralText(double value) const override;

private:
    std::string decimalSeparator_;
    std::string negativeSign_;
};

} // namespace quillet::win32
