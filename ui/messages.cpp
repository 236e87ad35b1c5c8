#include "messages.h"
#include "catalogue.h"

#include <cctype>

namespace quillet::form {

namespace {

using enum Words;
using Operation = RunProgress::Operation;

// The system's reason for an error, in its own words where the window's system has better ones
// than the C++ library's, without the line break or full stop some systems end it with.
std::string describe(std::error_code error, const Surroundings& surroundings) {
    std::string text = surroundings.systemWords && error.category() == std::system_category()
                           ? surroundings.systemWords(error)
                           : error.message();
    while (!text.empty() &&
           (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '.'))
        text.pop_back();
    return text;
}

std::string number(std::int64_t value) {
    return std::to_string(value);
}

// What a message about one error is worded from.
struct Context {
    const Catalogue& words;
    std::string file;
    const RoadError& error;
    Moment moment;
    const Surroundings& surroundings;

    std::string say(Words which, Facts facts = {}) const {
        facts.emplace_back("file", file);
        return fill(words[static_cast<std::size_t>(which)], facts);
    }
    std::string cause(std::error_code code) const { return describe(code, surroundings); }
    bool startUp() const { return moment == Moment::StartUp; }
    // Whether a click on "Change", rather than on a side, finishes what the run left undone.
    bool speed() const { return !error.run || error.run->operation == Operation::SpeedChange; }
    // A run that failed on the way is finished by the same click once the cause is gone.
    std::string again() const { return say(speed() ? AgainChange : AgainSide); }
    std::string startAgainOr(Words startUpRemedy) const {
        return startUp() ? say(startUpRemedy) : again();
    }
    std::string canNotChange(Words onWindows, Words elsewhere) const {
#ifdef _WIN32
        (void)elsewhere;
        return say(onWindows);
#else
        (void)onWindows;
        return say(elsewhere);
#endif
    }
};

// What happened and what to do, by kind.
Message partsOf(const errors::FileNotFound&, const Context& c) {
    if (c.startUp())
        return {.happened = c.say(NotFoundAtStart), .remedy = c.say(ToTheGamesFolder)};
    return {.happened = c.say(NotFoundAnyMore),
            .remedy = c.say(PutItBack, {{"folder", displayPath(c.error.file.parent_path())}})};
}
Message partsOf(const errors::IsAFolder&, const Context& c) {
    return {.happened = c.say(IsAFolder), .remedy = c.say(ToTheGamesFolder)};
}
Message partsOf(const errors::NotARegularFile&, const Context& c) {
    return {.happened = c.say(NotARegularFile), .remedy = c.say(ToTheGamesFolder)};
}
Message partsOf(const errors::CannotOpen& facts, const Context& c) {
    return {.happened = c.say(CannotOpen, {{"cause", c.cause(facts.cause)}}),
            .remedy = c.say(CheckYouMayRead)};
}
Message partsOf(const errors::ReadFailed& facts, const Context& c) {
    return {.happened =
                c.say(ReadFailed, {{"at", number(facts.at)}, {"cause", c.cause(facts.cause)}}),
            .remedy = c.startAgainOr(CheckTheDisk)};
}
Message partsOf(const errors::WriteFailed& facts, const Context& c) {
    return {.happened =
                c.say(WriteFailed, {{"at", number(facts.at)}, {"cause", c.cause(facts.cause)}}),
            .remedy = c.again()};
}
Message partsOf(const errors::CloseFailed& facts, const Context& c) {
    return {.happened = c.say(CloseFailed, {{"cause", c.cause(facts.cause)}}), .remedy = c.again()};
}
Message partsOf(const errors::SizeFailed& facts, const Context& c) {
    return {.happened = c.say(SizeFailed, {{"cause", c.cause(facts.cause)}}),
            .remedy = c.startAgainOr(CheckTheDisk)};
}
Message partsOf(const errors::FlushFailed& facts, const Context& c) {
    return {.happened = c.say(FlushFailed, {{"cause", c.cause(facts.cause)}}),
            .remedy = c.say(c.speed() ? FlushRemedySpeed : FlushRemedySide)};
}
Message partsOf(const errors::CheckFailed& facts, const Context& c) {
    return {.happened = c.say(CheckFailed, {{"cause", c.cause(facts.cause)}}), .remedy = c.again()};
}
Message partsOf(const errors::FileChanged& facts, const Context& c) {
    return {.happened = c.say(facts.how == ChangedUnderHandle::Shortened ? Shortened : Replaced),
            .remedy = c.startUp() ? c.say(StartAgainToRead)
                      : c.speed() ? c.say(ReadAgainChange)
                                  : c.say(ReadAgainSide)};
}
Message partsOf(const errors::CountsChanged& facts, const Context& c) {
    return {.happened = c.say(
                facts.table == RecordTable::Secondary ? SecondaryCountChanged : PrimaryCountChanged,
                {{"count", number(facts.countNow)}, {"expected", number(facts.countRead)}}),
            .remedy = c.startUp() ? c.say(StartAgainToRead) : c.say(ReadAgainChange)};
}
Message partsOf(const errors::NegativeCount& facts, const Context& c) {
    return {.happened = c.say(NegativeCount, {{"count", number(facts.count)}}),
            .remedy = c.say(PutBackACopy)};
}
Message partsOf(const errors::TooManyRecords& facts, const Context& c) {
    const Words which = facts.table == RecordTable::Primary     ? TooManyPrimary
                        : facts.table == RecordTable::Secondary ? TooManySecondary
                                                                : TooManyInAll;
    return {.happened = c.say(which, {{"count", number(facts.count)}}),
            .remedy = c.say(PutBackACopy)};
}
Message partsOf(const errors::FileTooShort& facts, const Context& c) {
    return {.happened = c.say(FileTooShort, {{"length", number(facts.length)},
                                             {"expected", number(facts.needed)}}),
            .remedy = c.say(PutBackACopy)};
}
Message partsOf(const errors::WriteDenied& facts, const Context& c) {
#ifdef _WIN32
    (void)facts;
    // Under Wine a refusal of Linux's comes as access denied.
    return {.happened = c.say(DeniedByWindows),
            .remedy = c.say(c.surroundings.underWine  ? DeniedUnderWine
                            : c.surroundings.elevated ? DeniedAsAdministrator
                                                      : DeniedUnderProgramFiles)};
#else
    return {.happened = c.say(DeniedByOwner, {{"owner", facts.owner}, {"user", facts.user}}),
            .remedy = c.say(StartAsOwner, {{"owner", facts.owner}})};
#endif
}
Message partsOf(const errors::FileInUse&, const Context& c) {
    return {.happened = c.canNotChange(InUseOnWindows, InUse),
            .remedy = c.canNotChange(CloseTheGame, CloseIt)};
}
Message partsOf(const errors::FileReadOnly&, const Context& c) {
    return {.happened = c.canNotChange(ReadOnlyOnWindows, ReadOnly),
            .remedy = c.canNotChange(ClearReadOnlyOnWindows, AllowWriting)};
}
Message partsOf(const errors::FileImmutable&, const Context& c) {
    return {.happened = c.canNotChange(ReadOnlyOnWindows, Immutable),
            .remedy = c.canNotChange(ClearReadOnlyOnWindows, ClearImmutable)};
}
Message partsOf(const errors::MediumReadOnly&, const Context& c) {
    return {.happened = c.canNotChange(ReadOnlyDisc, ReadOnlyMount),
            .remedy = c.canNotChange(CopyToAHardDisk, CopyOrRemount)};
}
Message partsOf(const errors::NoProgramFolder& facts, const Context& c) {
    return {.happened = c.say(NoProgramFolder, {{"cause", c.cause(facts.cause)}}),
            .remedy = c.say(StartFromTheGamesFolder)};
}

std::string howFarOf(const RunProgress& run, const Catalogue& words) {
    const auto say = [&words](Words which) { return words[static_cast<std::size_t>(which)]; };
    const bool left = run.operation == Operation::LeftHand;
    const Words which = run.operation == Operation::SpeedChange ? SpeedHowFar
                        : run.done == run.count ? (left ? AllLeftHand : AllRightHand)
                                                : (left ? PartLeftHand : PartRightHand);
    return fill(say(which), {{"done", number(run.done)},
                             {"total", number(run.count)},
                             {"secondaryDone", number(run.secondaryDone)},
                             {"secondaryTotal", number(run.secondaryCount)}});
}

std::string sentence(const Surroundings& surroundings, Words which) {
    return std::string(wordsFor(surroundings.languages)[static_cast<std::size_t>(which)]);
}

} // namespace

std::string Message::text() const {
    std::string joined = happened;
    for (const std::string* part : {&howFar, &remedy})
        if (!part->empty())
            joined += " " + *part;
    return closing.empty() ? joined : joined + "\n\n" + closing;
}

Message messageFor(const RoadError& error, Moment moment, const Surroundings& surroundings) {
    const Catalogue& words = wordsFor(surroundings.languages);
    const Context context{words, displayPath(error.file), error, moment, surroundings};
    Message message =
        std::visit([&context](const auto& facts) { return partsOf(facts, context); }, error.facts);
    message.kind = error.kind();
    if (error.run)
        message.howFar = howFarOf(*error.run, words);
    else if (moment == Moment::Click || refusesWrite(error.kind()))
        message.howFar = sentence(surroundings, NothingChanged);
    if (moment == Moment::StartUp && !refusesWrite(error.kind()))
        message.closing = sentence(surroundings, WillClose);
    return message;
}

Message messageFor(const SpeedTextError& error, const Surroundings& surroundings) {
    const Catalogue& words = wordsFor(surroundings.languages);
    const auto say = [&words](Words which) { return words[static_cast<std::size_t>(which)]; };
    if (error.reason == SpeedTextError::Reason::TooLarge)
        return {.speedText = error.reason,
                .happened = fill(say(SpeedTooLarge), {{"text", error.text}}),
                .howFar = sentence(surroundings, NothingChanged),
                .remedy = std::string(say(TypeASmallerSpeed))};
    return {.speedText = error.reason,
            .happened = error.text.empty() ? std::string(say(EmptySpeedBox))
                                           : fill(say(NotASpeed), {{"text", error.text}}),
            .howFar = sentence(surroundings, NothingChanged),
            .remedy = std::string(say(TypeANumber))};
}

Message unexpectedFailure(const char* what, Moment moment, const Surroundings& surroundings) {
    return {.happened = fill(sentence(surroundings, CouldNotGoOn), {{"what", what}}),
            .remedy = sentence(surroundings, CloseSomePrograms),
            .closing = moment == Moment::StartUp ? sentence(surroundings, WillClose) : ""};
}

Message windowFailed(std::error_code cause, const Surroundings& surroundings) {
    return {.happened = cause ? fill(sentence(surroundings, NoWindowBecause),
                                     {{"cause", describe(cause, surroundings)}})
                              : sentence(surroundings, NoWindow),
            .remedy = sentence(surroundings, RestartWindows)};
}

std::string restartQuestion(const Message& message, const Surroundings& surroundings) {
    return message.text() + "\n\n" + sentence(surroundings, RestartAsAdministrator);
}

} // namespace quillet::form
