/*
 * Reads speed text as a number and writes a number as whole-number text, both by the rules of one
 * locale, with group separators left out when writing and refused when reading.
 */
#include "locale_number_text.h"

#include <QString>

namespace quillet::ui {

LocaleNumberText::LocaleNumberText(QLocale locale) : locale_(std::move(locale)) {
    locale_.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
}

std::optional<double> LocaleNumberText::toNumber(const std::string& text) const {
    bool ok = false;
    // Spaces around the text are dropped first; text the locale cannot read, such as "1,000" in an
    // English locale, gives no number.
    const double value = locale_.toDouble(QString::fromStdString(text).trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::string LocaleNumberText::integralText(double value) const {
    // No "-0" for a speed that rounds to nothing.
    return locale_.toString(value == 0 ? 0.0 : value, 'f', 0).toStdString();
}

} // namespace quillet::ui
