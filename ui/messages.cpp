/*
 * Builds the text of each message box from parts that Message::text joins. For a RoadError, the
 * error's kind, the moment (start-up or click), the platform and the surroundings choose a pair of
 * catalogue sentences: what happened and what to do. The facts carried by the error fill the named
 * gaps in both sentences. The progress of a run, where the error has one, adds a sentence on how
 * far the run got. The catalogue comes from surroundings.languages, and separate builders cover a
 * bad speed text, an unexpected failure, a window that could not be made and the question that
 * offers a restart as administrator.
 */
#include "messages.h"
#include "catalogue.h"

#include <cctype>

namespace quillet::form {

namespace {

using C = Catalogue;
using Operation = RunProgress::Operation;

// The system's reason for an error, in its own words where the window's system has better ones
// than the C++ library's, without the line break or full stop some systems end it with.
std::string describe(std::error_code error, const Surroundings& surroundings) {
    // The window's own system words are used only when they are provided and the error is in the
    // system category; any other error uses std::error_code's message.
    std::string text = surroundings.systemWords && error.category() == std::system_category()
                           ? surroundings.systemWords(error)
                           : error.message();
    // Trailing spaces and full stops are trimmed, so "Access is denied.\r\n" becomes "Access is
    // denied".
    while (!text.empty() &&
           (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '.'))
        text.pop_back();
    return text;
}

// The facts an error's sentences name, by name.
Facts factsOf(const RoadError& error, const Surroundings& surroundings) {
    // Every error names its file and that file's folder; the other facts depend on which
    // alternative error.facts holds.
    Facts facts{{"file", displayPath(error.file)},
                {"folder", displayPath(error.file.parent_path())}};
    std::visit(
        [&](const auto& these) {
            // Each check is compiled in only for fact types that have that member. A type with
            // both cause and at therefore yields both facts, and a type with countNow yields count
            // and expected from the count now and the count read.
            if constexpr (requires { these.cause; })
                facts.emplace_back("cause", describe(these.cause, surroundings));
            if constexpr (requires { these.at; })
                facts.emplace_back("at", std::to_string(these.at));
            if constexpr (requires { these.count; })
                facts.emplace_back("count", std::to_string(these.count));
            if constexpr (requires { these.countNow; })
                facts.insert(facts.end(), {{"count", std::to_string(these.countNow)},
                                           {"expected", std::to_string(these.countRead)}});
            // The needed length is filled under "expected", the same name that the count checks
            // use.
            if constexpr (requires { these.needed; })
                facts.insert(facts.end(), {{"length", std::to_string(these.length)},
                                           {"expected", std::to_string(these.needed)}});
            if constexpr (requires { these.owner; })
                facts.insert(facts.end(), {{"owner", these.owner}, {"user", these.user}});
        },
        error.facts);
    return facts;
}

// What happened and what to do, by kind, where and when.
std::pair<Words, Words> sentencesOf(const RoadError& error, Moment moment,
                                    const Surroundings& surroundings) {
    const bool startUp = moment == Moment::StartUp;
    // Whether a click on "Change", rather than on a side, finishes what the run left undone.
    const bool speed = !error.run || error.run->operation == Operation::SpeedChange;
    const Words again = speed ? &C::AgainChange : &C::AgainSide;
#ifdef _WIN32
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    switch (error.kind()) {
    case ErrorKind::FileNotFound:
        return startUp ? std::pair{&C::NotFoundAtStart, &C::ToTheGamesFolder}
                       : std::pair{&C::NotFoundAnyMore, &C::PutItBack};
    case ErrorKind::IsAFolder: return {&C::IsAFolder, &C::ToTheGamesFolder};
    case ErrorKind::NotARegularFile: return {&C::NotARegularFile, &C::ToTheGamesFolder};
    case ErrorKind::CannotOpen: return {&C::CannotOpen, &C::CheckYouMayRead};
    case ErrorKind::ReadFailed: return {&C::ReadFailed, startUp ? &C::CheckTheDisk : again};
    case ErrorKind::WriteFailed: return {&C::WriteFailed, again};
    case ErrorKind::CloseFailed: return {&C::CloseFailed, again};
    case ErrorKind::SizeFailed: return {&C::SizeFailed, startUp ? &C::CheckTheDisk : again};
    case ErrorKind::FlushFailed:
        return {&C::FlushFailed, speed ? &C::FlushRemedySpeed : &C::FlushRemedySide};
    case ErrorKind::CheckFailed: return {&C::CheckFailed, again};
    case ErrorKind::FileChanged:
        // For this kind, std::get requires that facts holds FileChanged; any other alternative
        // would throw std::bad_variant_access.
        return {std::get<errors::FileChanged>(error.facts).how == ChangedUnderHandle::Shortened
                    ? &C::Shortened
                    : &C::Replaced,
                startUp ? &C::StartAgainToRead
                : speed ? &C::ReadAgainChange
                        : &C::ReadAgainSide};
    case ErrorKind::CountsChanged:
        // After a click, a count change is always answered with "read again through Change",
        // whichever operation the run was.
        return {std::get<errors::CountsChanged>(error.facts).table == RecordTable::Secondary
                    ? &C::SecondaryCountChanged
                    : &C::PrimaryCountChanged,
                startUp ? &C::StartAgainToRead : &C::ReadAgainChange};
    case ErrorKind::NegativeCount: return {&C::NegativeCount, &C::PutBackACopy};
    case ErrorKind::TooManyRecords: {
        const RecordTable table = std::get<errors::TooManyRecords>(error.facts).table;
        // A table that is neither Primary nor Secondary is reported as too many records in all.
        return {table == RecordTable::Primary     ? &C::TooManyPrimary
                : table == RecordTable::Secondary ? &C::TooManySecondary
                                                  : &C::TooManyInAll,
                &C::PutBackACopy};
    }
    case ErrorKind::FileTooShort: return {&C::FileTooShort, &C::PutBackACopy};
    // Under Wine a refusal of Linux's comes as access denied.
    case ErrorKind::WriteDenied:
        // On Windows, Wine is checked first, then elevation, and otherwise the Program Files
        // advice is given. Elsewhere, the advice is to start Quillet as the file's owner.
        return windows ? std::pair{&C::DeniedByWindows, surroundings.underWine ? &C::DeniedUnderWine
                                                        : surroundings.elevated
                                                            ? &C::DeniedAsAdministrator
                                                            : &C::DeniedUnderProgramFiles}
                       : std::pair{&C::DeniedByOwner, &C::StartAsOwner};
    case ErrorKind::FileInUse:
        return windows ? std::pair{&C::InUseOnWindows, &C::CloseTheGame}
                       : std::pair{&C::InUse, &C::CloseIt};
    case ErrorKind::FileReadOnly:
        return windows ? std::pair{&C::ReadOnlyOnWindows, &C::ClearReadOnlyOnWindows}
                       : std::pair{&C::ReadOnly, &C::AllowWriting};
    case ErrorKind::FileImmutable:
        // On Windows, an immutable file shares the read-only sentences.
        return windows ? std::pair{&C::ReadOnlyOnWindows, &C::ClearReadOnlyOnWindows}
                       : std::pair{&C::Immutable, &C::ClearImmutable};
    case ErrorKind::MediumReadOnly:
        return windows ? std::pair{&C::ReadOnlyDisc, &C::CopyToAHardDisk}
                       : std::pair{&C::ReadOnlyMount, &C::CopyOrRemount};
    case ErrorKind::NoProgramFolder: return {&C::NoProgramFolder, &C::StartFromTheGamesFolder};
    }
    // This is reached only for a kind value that the switch does not name.
    return {&C::CouldNotGoOn, &C::CloseSomePrograms};
}

std::string howFarOf(const RunProgress& run, const Catalogue& words) {
    const bool left = run.operation == Operation::LeftHand;
    // A speed change always uses the speed sentence. A side conversion picks the "all" sentence
    // when done equals count (40 of 40) and the "part" sentence otherwise (12 of 40).
    const Words which = run.operation == Operation::SpeedChange ? &C::SpeedHowFar
                        : run.done == run.count ? (left ? &C::AllLeftHand : &C::AllRightHand)
                                                : (left ? &C::PartLeftHand : &C::PartRightHand);
    return fill(words.*which, {{"done", std::to_string(run.done)},
                               {"total", std::to_string(run.count)},
                               {"secondaryDone", std::to_string(run.secondaryDone)},
                               {"secondaryTotal", std::to_string(run.secondaryCount)}});
}

} // namespace

std::string Message::text() const {
    // Empty parts add nothing. For example, "Could not write." followed by an empty howFar and the
    // remedy "Try again." joins to "Could not write. Try again.", and a closing line goes after a
    // blank line.
    std::string joined = happened;
    for (const std::string* part : {&howFar, &remedy})
        if (!part->empty())
            joined += " " + *part;
    return closing.empty() ? joined : joined + "\n\n" + closing;
}

Message messageFor(const RoadError& error, Moment moment, const Surroundings& surroundings) {
    const Catalogue& words = wordsFor(surroundings.languages);
    const Facts facts = factsOf(error, surroundings);
    const auto [happened, remedy] = sentencesOf(error, moment, surroundings);
    Message message{.kind = error.kind(),
                    .happened = fill(words.*happened, facts),
                    .remedy = fill(words.*remedy, facts)};
    // Without a run, "nothing changed" is said after a click, and also at start-up for the kinds
    // that refusesWrite accepts.
    if (error.run)
        message.howFar = howFarOf(*error.run, words);
    else if (moment == Moment::Click || refusesWrite(error.kind()))
        message.howFar = words.NothingChanged;
    // At start-up, every kind except writing refusals ends with the line saying Quillet will
    // close.
    if (moment == Moment::StartUp && !refusesWrite(error.kind()))
        message.closing = words.WillClose;
    return message;
}

Message messageFor(const SpeedTextError& error, const Surroundings& surroundings) {
    const Catalogue& words = wordsFor(surroundings.languages);
    const bool tooLarge = error.reason == SpeedTextError::Reason::TooLarge;
    // TooLarge names the typed text. Empty text gets its own sentence, and any other text is named
    // as not a speed. The how-far sentence is always "nothing changed", and the remedy follows the
    // reason.
    return {.speedText = error.reason,
            .happened = tooLarge             ? fill(words.SpeedTooLarge, {{"text", error.text}})
                        : error.text.empty() ? std::string(words.EmptySpeedBox)
                                             : fill(words.NotASpeed, {{"text", error.text}}),
            .howFar = std::string(words.NothingChanged),
            .remedy = std::string(tooLarge ? words.TypeASmallerSpeed : words.TypeANumber)};
}

Message unexpectedFailure(const char* what, Moment moment, const Surroundings& surroundings) {
    const Catalogue& words = wordsFor(surroundings.languages);
    // The closing is an empty string after a click, which Message::text leaves out.
    return {.happened = fill(words.CouldNotGoOn, {{"what", what}}),
            .remedy = std::string(words.CloseSomePrograms),
            .closing = std::string(moment == Moment::StartUp ? words.WillClose : "")};
}

Message windowFailed(std::error_code cause, const Surroundings& surroundings) {
    const Catalogue& words = wordsFor(surroundings.languages);
    // A zero error_code converts to false, so a failure with no code gets the plain sentence
    // without a reason.
    return {.happened =
                cause ? fill(words.NoWindowBecause, {{"cause", describe(cause, surroundings)}})
                      : std::string(words.NoWindow),
            .remedy = std::string(words.RestartWindows)};
}

std::string restartQuestion(const Message& message, const Surroundings& surroundings) {
    // The question is the full message text, followed by the restart question after a blank line.
    return message.text() + "\n\n" +
           std::string(wordsFor(surroundings.languages).RestartAsAdministrator);
}

} // namespace quillet::form
