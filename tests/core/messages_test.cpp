// Every kind of error as the player reads it, in each language Quillet speaks: each message names
// the file it is about, keeps its facts in their places, says what to do and, for a run that
// stopped part-way, how far it got.

#include "catalogue.h"
#include "form_description.h"
#include "messages.h"
#include "road_error.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace quillet {
namespace {

using form::Moment;
using namespace errors;

// Every RoadError built by about() names this path; the test looks for its display form in the
// message and strips it before the language check.
const std::filesystem::path File = std::filesystem::path("games") / "KESTREL" / "road.bin";
// Its message() is system wording that may be English, so it too is removed before a Russian
// message is checked for English.
const std::error_code Failing = std::make_error_code(std::errc::io_error);
// Part-way runs: 17 of 40 for a conversion, and 39 of 40 primary plus 3 of 9 secondary for a speed
// change; WholeLeftHandRun has done equal to count, which the test expects reported as the count
// alone.
const RunProgress LeftHandRun{RunProgress::Operation::LeftHand, 17, 40};
const RunProgress SpeedRun{RunProgress::Operation::SpeedChange, 39, 40, 3, 9};
const RunProgress WholeLeftHandRun{RunProgress::Operation::LeftHand, 40, 40};

// The matches of `pattern` in a text, in order.
std::vector<std::string> matchesIn(const std::string& text, const char* pattern) {
    // Yields non-overlapping matches from left to right as std::sregex_iterator walks them; an
    // empty text gives an empty vector.
    const std::regex expression(pattern);
    std::vector<std::string> matches;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), expression);
         match != std::sregex_iterator(); ++match)
        matches.push_back(match->str());
    return matches;
}

// The whole numbers in a text, in order.
std::vector<std::int64_t> numbersIn(const std::string& text) {
    std::vector<std::int64_t> numbers;
    // A minus sign right before digits is kept, so NegativeCount's -3 reads as -3, while "1e39"
    // gives 1 and 39, which is why SpeedTooLarge lists {1, 39}.
    for (const std::string& number : matchesIn(text, "-?[0-9]+"))
        numbers.push_back(std::stoll(number));
    return numbers;
}

// Three words in Latin letters in a row make an English sentence.
bool hasEnglish(const std::string& text) {
    // Needs three runs of at least two Latin letters joined by single spaces and bounded by
    // non-letters, so "File not found" matches while "road.bin" or a lone caption does not.
    static const std::regex threeWords("(^|[^A-Za-z])[A-Za-z]{2,}( [A-Za-z]{2,}){2}(?![A-Za-z])");
    return std::regex_search(text, threeWords);
}

struct MessageCase {
    const char* name;
    // A file error, whose message also depends on the moment, or an error in the typed speed text,
    // which has none.
    std::variant<RoadError, SpeedTextError> error;
    // The facts the first part names, in order.
    std::vector<std::int64_t> facts = {};
    // Click unless the row says StartUp, the only moment at which a closing part is expected.
    Moment moment = Moment::Click;
    // Per-row system facts such as running under Wine or elevated; the test overwrites only the
    // languages.
    form::Surroundings surroundings = {};
};
void PrintTo(const MessageCase& row, std::ostream* out) {
    *out << row.name;
}

class Messages : public ::testing::TestWithParam<std::tuple<MessageCase, const char*>> {};

TEST_P(Messages, NameTheFileKeepTheFactsAndSayWhatToDo) {
    const auto& [row, language] = GetParam();
    form::Surroundings surroundings = row.surroundings;
    surroundings.languages = {language};
    // Picks the messageFor overload by the variant's active type; only the RoadError overload
    // takes the moment.
    const form::Message message = std::visit(
        [&](const auto& error) {
            if constexpr (std::is_same_v<std::decay_t<decltype(error)>, RoadError>)
                return form::messageFor(error, row.moment, surroundings);
            else
                return form::messageFor(error, surroundings);
        },
        row.error);
    const std::string text = message.text();
    EXPECT_FALSE(message.happened.empty());
    EXPECT_FALSE(message.remedy.empty());
    // The remedy must appear verbatim inside the full text, not merely be non-empty.
    EXPECT_NE(text.find(message.remedy), std::string::npos);
    // Compares every integer of the happened part in order, so a translation that drops, adds or
    // reorders a fact fails.
    EXPECT_EQ(numbersIn(message.happened), row.facts) << text;
    // What is left once the file's name, the system's cause and the captions are taken out.
    std::string own = text;
    // Removes every occurrence of each of these, since they may hold Latin words that are not the
    // translation's own.
    for (const std::string& named :
         {displayPath(File), Failing.message(), std::string("\"Change\"")})
        for (std::size_t at; (at = own.find(named)) != std::string::npos;)
            own.erase(at, named.size());
    // Only Russian gets this check; an English message would match it by design.
    if (std::string(language) == "ru-RU") {
        EXPECT_FALSE(hasEnglish(own)) << text;
    }
    if (const auto* speedText = std::get_if<SpeedTextError>(&row.error)) {
        EXPECT_EQ(message.speedText, speedText->reason);
        EXPECT_NE(message.happened.find(speedText->text), std::string::npos) << text;
        // Speed-text errors carry no file, kind or run, so the remaining checks apply only to
        // RoadError rows.
        return;
    }
    const RoadError& error = std::get<RoadError>(row.error);
    EXPECT_EQ(message.kind, error.kind());
    // NoProgramFolder is built with an empty file, so it is not required to name one.
    if (!error.file.empty()) {
        EXPECT_NE(message.happened.find(displayPath(File)), std::string::npos) << text;
    }
    if (error.run) {
        // Each number in its place: done, then of how many; primary, then secondary.
        const RunProgress& run = *error.run;
        // For SpeedRun this yields 39, 40, 3, 9; for LeftHandRun 17, 40; for WholeLeftHandRun just
        // 40.
        std::vector<std::int64_t> expected{run.done, run.count};
        if (run.operation == RunProgress::Operation::SpeedChange)
            expected.insert(expected.end(), {run.secondaryDone, run.secondaryCount});
        else if (run.done == run.count)
            expected = {run.count};
        EXPECT_EQ(numbersIn(message.howFar), expected) << text;
    }
    // A closing part must appear exactly for start-up errors whose kind refusesWrite reports
    // false, and never at a click.
    EXPECT_EQ(!message.closing.empty(),
              row.moment == Moment::StartUp && !refusesWrite(error.kind()));
}

// Builds a RoadError about File with the given facts and optional run, leaving the third member
// default.
RoadError about(ErrorFacts facts, std::optional<RunProgress> run = {}) {
    return {File, std::move(facts), {}, run};
}

// A row a case, so that the table reads as one.
// clang-format off
const MessageCase Cases[] = {
    {"FileNotFoundAtStartUp", about(FileNotFound{}), {}, Moment::StartUp},
    {"FileNotFoundAnyMore", about(FileNotFound{})},
    {"IsAFolder", about(IsAFolder{}), {}, Moment::StartUp},
    {"NotARegularFile", about(NotARegularFile{}), {}, Moment::StartUp},
    {"CannotOpen", about(CannotOpen{Failing}), {}, Moment::StartUp},
    {"ReadFailedAtStartUp", about(ReadFailed{Failing, 320}), {320}, Moment::StartUp},
    {"ReadFailedInARun", about(ReadFailed{Failing, 4096}, LeftHandRun), {4096}},
    {"WriteFailedInARun", about(WriteFailed{Failing, 4100}, SpeedRun), {4100}},
    {"CloseFailed", about(CloseFailed{Failing}, LeftHandRun)},
    {"SizeFailedAtStartUp", about(SizeFailed{Failing}), {}, Moment::StartUp},
    {"FlushFailedAfterAConversion", about(FlushFailed{Failing}, WholeLeftHandRun)},
    {"FlushFailedBeforeTheSpeedProbe", about(FlushFailed{Failing}, SpeedRun)},
    {"CheckFailed", about(CheckFailed{Failing}, SpeedRun)},
    {"ShortenedDuringARun", about(FileChanged{ChangedUnderHandle::Shortened}, LeftHandRun)},
    {"ReplacedDuringARun", about(FileChanged{ChangedUnderHandle::Replaced}, SpeedRun)},
    {"PrimaryCountChanged", about(CountsChanged{RecordTable::Primary, 7, 6}), {7, 6}},
    {"SecondaryCountChanged", about(CountsChanged{RecordTable::Secondary, 8, 4}), {8, 4}},
    {"NegativeCount", about(NegativeCount{-3}), {-3}, Moment::StartUp},
    {"TooManyPrimaryRecords", about(TooManyRecords{RecordTable::Primary, 9'099'507}), {9'099'507}},
    {"TooManyRecordsInAll", about(TooManyRecords{RecordTable::Both, 2'147'483'648}), {2'147'483'648}},
    {"FileTooShort", about(FileTooShort{1'000, 2'000}), {1'000, 2'000}},
    {"WriteDenied", about(WriteDenied{"root", "player"})},
    {"WriteDeniedUnderWine", about(WriteDenied{}), {}, Moment::Click, {.underWine = true}},
    {"WriteDeniedAsAdministrator", about(WriteDenied{}), {}, Moment::Click, {.elevated = true}},
    {"FileInUseAtStartUp", about(FileInUse{}), {}, Moment::StartUp},
    {"FileReadOnly", about(FileReadOnly{})},
    {"FileImmutable", about(FileImmutable{})},
    {"MediumReadOnly", about(MediumReadOnly{})},
    {"NoProgramFolder", RoadError{{}, NoProgramFolder{Failing}}, {}, Moment::StartUp},
    {"EmptySpeedBox", SpeedTextError{SpeedTextError::Reason::NotANumber, ""}},
    {"NotANumber", SpeedTextError{SpeedTextError::Reason::NotANumber, "abc"}},
    {"SpeedTooLarge", SpeedTextError{SpeedTextError::Reason::TooLarge, "1e39"}, {1, 39}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Kinds, Messages,
                         ::testing::Combine(::testing::ValuesIn(Cases),
                                            ::testing::Values("en-US", "ru-RU")),
                         [](const auto& row) {
                             // The suffix comes from the language's first letter: 'r' gives
                             // InRussian, anything else InEnglish.
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param)[0] == 'r' ? "InRussian" : "InEnglish");
                         });

// Collects the distinct kinds of the RoadError rows and compares their number with ErrorFacts'
// alternatives, so a new fact type without a row fails, provided each alternative has its own
// kind.
TEST(Messages, TheTableHasEveryKind) {
    std::set<ErrorKind> kinds;
    for (const MessageCase& row : Cases)
        if (const auto* error = std::get_if<RoadError>(&row.error))
            kinds.insert(error->kind());
    EXPECT_EQ(kinds.size(), std::variant_size_v<ErrorFacts>);
}

// The facts a sentence names, each once.
std::set<std::string> placesIn(std::string_view sentence) {
    // Placeholders have the form {name}; the set drops order and repeats, so a translation may
    // move or repeat a fact but not lose or invent one.
    const std::vector<std::string> places = matchesIn(std::string(sentence), "\\{[A-Za-z]+\\}");
    return {places.begin(), places.end()};
}

// A catalogue's sentences in their order: it holds nothing else.
using Sentences = std::array<std::string_view, sizeof(form::Catalogue) / sizeof(std::string_view)>;
// std::bit_cast requires both types to be trivially copyable and of equal size; Sentences takes
// its length from the catalogue's size, so the cast holds only while Catalogue contains
// string_views alone.
Sentences sentencesIn(const form::Catalogue& words) {
    return std::bit_cast<Sentences>(words);
}

// Every language has every sentence, naming the same facts as the English one, and in no other
// language is one of them English, the captions aside, whichever system it is for.
TEST(Catalogues, NameTheSameFactsAsEnglish) {
    // languages()[0] is taken as English, the reference every other catalogue is compared with.
    const Sentences english = sentencesIn(form::languages()[0].words);
    for (const form::Language& language : form::languages()) {
        const Sentences theirs = sentencesIn(language.words);
        for (std::size_t sentence = 0; sentence < english.size(); ++sentence) {
            EXPECT_FALSE(theirs[sentence].empty()) << language.code << " " << sentence;
            // The English catalogue itself is exempt from the English check.
            if (language.code != "en") {
                EXPECT_FALSE(hasEnglish(std::string(theirs[sentence]))) << theirs[sentence];
            }
            // Each fact at least once where English names it.
            EXPECT_EQ(placesIn(theirs[sentence]), placesIn(english[sentence]))
                << language.code << " " << theirs[sentence];
        }
    }
}

struct LanguageCase {
    const char* name;
    std::vector<std::string> preferred;
    const char* chosen;
};
void PrintTo(const LanguageCase& row, std::ostream* out) {
    *out << row.name;
}
class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, IsTheFirstOfThePlayersThatQuilletSpeaks) {
    // Compared by address, not content, so exactly one language's catalogue must be the one
    // returned.
    const form::Catalogue& chosen = form::wordsFor(GetParam().preferred);
    for (const form::Language& language : form::languages())
        EXPECT_EQ(&chosen == &language.words, language.code == GetParam().chosen) << language.code;
}

// The rows show the first preferred language with a catalogue winning, "ru_RU" still choosing ru,
// and English as the fallback when nothing matches or nothing is given.
INSTANTIATE_TEST_SUITE_P(Systems, LanguageChoice,
                         ::testing::Values(LanguageCase{"Russian", {"ru-RU", "en-US"}, "ru"},
                                           LanguageCase{"English", {"en-US", "ru-RU"}, "en"},
                                           LanguageCase{"GermanOnly", {"de-DE"}, "en"},
                                           LanguageCase{
                                               "GermanThenRussian", {"de-DE", "ru_RU"}, "ru"},
                                           LanguageCase{"NoneGiven", {}, "en"}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace quillet
