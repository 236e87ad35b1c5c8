#include "locale_number_text.h"

#include <QString>

namespace quillet::ui {

LocaleNumberText::LocaleNumberText(const QLocale& locale) : locale_(locale) {
    locale_.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
}

namespace {
// Qt writes one of these before the minus sign in right-to-left locales, then refuses the
// same text as a number.
QString withoutDirectionMarks(QString text) {
    for (const char16_t mark : {u'\u200E', u'\u200F', u'\u061C'})
        text.remove(QChar(mark));
    return text;
}
} // namespace

std::optional<double> LocaleNumberText::toNumber(const std::string& text) const {
    bool ok = false;
    const QString typed = withoutDirectionMarks(QString::fromStdString(text).trimmed());
    const double value = locale_.toDouble(typed, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::string LocaleNumberText::integralText(double value) const {
    // No "-0" for a speed that rounds to nothing.
    return locale_.toString(value == 0 ? 0.0 : value, 'f', 0).toStdString();
}

} // namespace quillet::ui
