/*
 * Converts numbers between the user's locale text and the plain form that PlainNumberText reads
 * and writes. The separator and the sign are read from the user locale once, and direction marks
 * are stripped from the sign. toNumber rewrites the locale form into plain text before parsing,
 * and integralText writes plain text and then puts the locale's symbols back.
 */
#include "locale_number_text.h"
#include "plain_number_text.h"
#include "win32_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <string_view>

namespace quillet::win32 {

namespace {

// The size returned counts the terminating null. A result of 0 (failure, including a value too
// long for the 16-character buffer) or 1 (an empty value) gives the fallback.
std::string userLocaleText(LCTYPE item, const char* fallback) {
    std::array<wchar_t, 16> buffer{};
    const int size = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, buffer.data(),
                                       static_cast<int>(buffer.size()));
    if (size <= 1)
        return fallback;
    return toUtf8(std::wstring_view(buffer.data(), static_cast<std::size_t>(size - 1)));
}

// Right-to-left locales may put a direction mark before the sign.
void removeDirectionMarks(std::string& text) {
    for (const std::string_view mark : {"\u200E", "\u200F", "\u061C"})
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.erase(at, mark.size());
}

void replaceFirst(std::string& text, std::string_view from, std::string_view to) {
    if (const auto at = text.find(from); at != std::string::npos)
        text.replace(at, from.size(), to);
}

} // namespace

LocaleNumberText::LocaleNumberText()
    : LocaleNumberText(userLocaleText(LOCALE_SDECIMAL, "."),
                       userLocaleText(LOCALE_SNEGATIVESIGN, "-")) {
}

LocaleNumberText::LocaleNumberText(std::string decimalSeparator, std::string negativeSign)
    : decimalSeparator_(std::move(decimalSeparator)), negativeSign_(std::move(negativeSign)) {
    removeDirectionMarks(negativeSign_);
}

std::optional<double> LocaleNumberText::toNumber(const std::string& text) const {
    std::string plain = text;
    removeDirectionMarks(plain);
    // Text that is empty or only blanks and tabs is no number.
    const auto first = plain.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    plain = plain.substr(first, plain.find_last_not_of(" \t") - first + 1);
    // A sign other than "-" is accepted only at the front, where it becomes "-" for the plain
    // parser.
    if (negativeSign_ != "-" && plain.starts_with(negativeSign_))
        plain.replace(0, negativeSign_.size(), "-");
    // With "," as the separator, "3,5" becomes "3.5", while "1.000" is refused because the '.'
    // there would be a group separator.
    if (decimalSeparator_ != ".") {
        // Where '.' is not the decimal separator it groups digits, and grouping is refused.
        if (plain.find('.') != std::string::npos)
            return std::nullopt;
        replaceFirst(plain, decimalSeparator_, ".");
    }
    return PlainNumberText().toNumber(plain);
}

// The plain text is rewritten for the locale, so "-12" comes out with the locale's own minus sign
// in place of '-'.
std::string LocaleNumberText::integralText(double value) const {
    std::string text = PlainNumberText().integralText(value);
    // Only a speed too large for whole digits has a separator, in its exponent form.
    replaceFirst(text, ".", decimalSeparator_);
    if (text.starts_with('-'))
        text.replace(0, 1, negativeSign_);
    return text;
}

} // namespace quillet::win32
