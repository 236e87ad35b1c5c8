#pragma once

#include "editor_interfaces.h"

#include <QLocale>

namespace quillet::ui {

// Numbers as the user writes them: the locale's decimal separator, no group separators.
class LocaleNumberText final : public NumberText {
public:
    explicit LocaleNumberText(const QLocale& locale = QLocale::system());
    std::optional<double> toNumber(const std::string& text) const override;
    std::string integralText(double value) const override;

private:
    QLocale locale_;
};

} // namespace quillet::ui
