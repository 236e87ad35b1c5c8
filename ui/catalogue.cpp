/*
 * Picks the catalogue for the player's languages and fills a sentence's {name} places with facts.
 * wordsFor tries each preferred tag in order, cut to its primary code and lowercased, against the
 * codes in Languages, and falls back to English. fill copies the pattern from left to right and
 * replaces each place with its fact.
 */
#include "catalogue.h"

#include <algorithm>
#include <cctype>

namespace quillet::form {

// Each in a file of its own, words_<code>.cpp.
extern const Catalogue English, Russian;

namespace {
const Language Languages[] = {{"en", English}, {"ru", Russian}};
} // namespace

std::span<const Language> languages() {
    return Languages;
}

const Catalogue& wordsFor(const std::vector<std::string>& preferred) {
    for (const std::string& tag : preferred) {
        // "ru-RU" and "pt_BR" both keep only the part before the first '-' or '_'; a tag without
        // either is kept whole, and lowercasing lets "RU" match "ru".
        std::string code = tag.substr(0, tag.find_first_of("-_"));
        std::transform(code.begin(), code.end(), code.begin(),
                       [](unsigned char letter) { return std::tolower(letter); });
        for (const Language& language : Languages)
            if (language.code == code)
                return language.words;
    }
    return English;
}

std::string fill(std::string_view pattern, const Facts& facts) {
    std::string text;
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t open = pattern.find('{', at);
        const std::size_t close = pattern.find('}', open);
        // When no '{' remains, open is npos, so this appends the rest of the pattern and the break
        // below ends the loop.
        text += pattern.substr(at, open - at);
        if (open == std::string_view::npos || close == std::string_view::npos)
            break;
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        // If a name is given twice, the first pair wins.
        const auto fact = std::find_if(facts.begin(), facts.end(),
                                       [name](const auto& given) { return given.first == name; });
        // An unnamed place stays as written: "{count} of {total}" with only count = 3 gives "3 of
        // {total}".
        text += fact != facts.end() ? fact->second
                                    : std::string(pattern.substr(open, close - open + 1));
        at = close + 1;
    }
    return text;
}

} // namespace quillet::form
