#include "messages.h"

#include <cctype>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace quillet::form {

namespace {

#ifdef _WIN32
// The system's own words in the user's language, as UTF-8: the C++ library's message comes
// in the ANSI code page, which a Russian or German Windows would show garbled.
std::string systemMessage(int code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0)
        return "system error " + std::to_string(code);
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), size, nullptr,
                          nullptr);
    ::LocalFree(buffer);
    return text;
}
#endif

// The system's reason for an error, without the line break or full stop some systems end it with.
std::string describe(std::error_code error) {
#ifdef _WIN32
    std::string text =
        error.category() == std::system_category() ? systemMessage(error.value()) : error.message();
#else
    std::string text = error.message();
#endif
    while (!text.empty() &&
           (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '.'))
        text.pop_back();
    return text;
}

using Operation = RunProgress::Operation;

std::string number(std::int64_t value) {
    return std::to_string(value);
}

const char* tableName(RecordTable table) {
    return table == RecordTable::Primary     ? "primary"
           : table == RecordTable::Secondary ? "secondary"
                                             : "primary and secondary";
}

std::string howFarOf(const RunProgress& run) {
    if (run.operation == Operation::SpeedChange)
        return "The new speed was written to " + number(run.done) + " of " + number(run.count) +
               " primary records and " + number(run.secondaryDone) + " of " +
               number(run.secondaryCount) + " secondary records.";
    const std::string side = run.operation == Operation::LeftHand ? "left-hand" : "right-hand";
    if (run.done == run.count)
        return "All " + number(run.count) + " records were converted to " + side + " drive.";
    return "The first " + number(run.done) + " of " + number(run.count) +
           " records were converted to " + side + " drive; the rest were not, or only in part.";
}

const char* const ToTheGamesFolder =
    "Put Quillet in the folder that holds the game's road.bin, and start it there.";
const char* const PutBackACopy =
    "Put back a good copy of road.bin (your own, or the game's), then start Quillet again.";
const char* const Damaged = " The file is damaged or not a road file.";

// What happened and what to do, by kind, for the file shown as `file`.
Message partsOf(const RoadError& error, Moment moment,
                [[maybe_unused]] const Surroundings& surroundings, const std::string& file) {
    const std::string cause = describe(error.cause);
    const std::string canRead = "Quillet can read " + file + " but may not change it: ";
    const bool startUp = moment == Moment::StartUp;
    const bool speed = !error.run || error.run->operation == Operation::SpeedChange;
    // A run that failed on the way is finished by the same click once the cause is gone.
    const std::string again = speed ? "Click Change again once the cause is fixed to finish."
                                    : "Choose the side again once the cause is fixed to finish.";
    switch (error.kind) {
    case ErrorKind::FileNotFound:
        if (startUp)
            return {.happened = "Quillet cannot find " + file + ".", .remedy = ToTheGamesFolder};
        return {.happened = "Quillet cannot find " + file +
                            " any more: it has gone from its folder since Quillet read it "
                            "(deleted, moved or renamed).",
                .remedy = "Put road.bin back in " + displayPath(error.file.parent_path()) +
                          ", then try again."};
    case ErrorKind::IsAFolder:
        return {.happened = file + " is a folder, not a road file.", .remedy = ToTheGamesFolder};
    case ErrorKind::NotARegularFile:
        return {.happened = file + " is not a regular file, so it cannot be a road file.",
                .remedy = ToTheGamesFolder};
    case ErrorKind::CannotOpen:
        return {.happened = "Quillet cannot open " + file + ": " + cause + ".",
                .remedy = "Check that you may read it, then start Quillet again."};
    case ErrorKind::ReadFailed:
        return {.happened = "Quillet could not read " + file + " at byte " + number(error.at) +
                            ": " + cause + ".",
                .remedy = startUp ? "Check the disk, then start Quillet again." : again};
    case ErrorKind::WriteFailed:
        return {.happened = "Quillet could not write to " + file + " at byte " + number(error.at) +
                            ": " + cause + ".",
                .remedy = again};
    case ErrorKind::CloseFailed:
        return {.happened = "Quillet could not close " + file + ": " + cause + ".",
                .remedy = again};
    case ErrorKind::SizeFailed:
        return {.happened = "Quillet could not tell how long " + file + " is: " + cause + ".",
                .remedy = startUp ? "Check the disk, then start Quillet again." : again};
    case ErrorKind::FlushFailed:
        return {.happened = "Quillet changed " + file +
                            ", but the system could not put the change on the disk: " + cause +
                            ". The change may be lost if the computer stops or the disk is "
                            "removed.",
                .remedy = std::string("Check the disk, or connect it again, then ") +
                          (speed ? "click Change again" : "choose the side again") +
                          " to write the change once more."};
    case ErrorKind::CheckFailed:
        return {.happened = "Quillet could not check that " + file +
                            " is still the file it read: " + cause + ".",
                .remedy = again};
    case ErrorKind::FileChanged:
    case ErrorKind::CountsChanged:
        return {.happened =
                    error.kind == ErrorKind::CountsChanged
                        ? file + " changed since Quillet read it: it now holds " +
                              number(error.count) + " " + tableName(error.table) +
                              " records, not " + number(error.expected) + "."
                        : file + " was " +
                              (error.cause == ChangedUnderHandle::Shortened
                                   ? "made shorter"
                                   : "replaced, moved or deleted") +
                              " by another program during the run, so Quillet stopped there.",
                .remedy = startUp ? "Start Quillet again to read the file as it is now."
                          : speed ? "Quillet has read it again: click Change to write the speed "
                                    "into the file as it is now."
                                  : "Quillet has read it again: choose the side again to convert "
                                    "the file as it is now."};
    case ErrorKind::NegativeCount:
    case ErrorKind::TooManyRecords:
        return {.happened = file + " says it holds " + number(error.count) + " " +
                            tableName(error.table) + " records, " +
                            (error.kind == ErrorKind::NegativeCount
                                 ? "which cannot be."
                                 : "more than a road file can address.") +
                            Damaged,
                .remedy = PutBackACopy};
    case ErrorKind::FileTooShort:
        return {.happened = file + " is " + number(error.length) +
                            " bytes long, but the records it says it holds need " +
                            number(error.expected) +
                            " bytes: it is cut short, damaged, or was changed since Quillet "
                            "started.",
                .remedy = PutBackACopy};
    case ErrorKind::BadPosition:
        return {.happened = "Quillet was asked for position " + number(error.at) + " of " + file +
                            ", which lies before the start of the file." + Damaged,
                .remedy = PutBackACopy};
    case ErrorKind::NotANumber:
        return {.happened = error.text.empty() ? "The speed box is empty."
                                               : "\"" + error.text + "\" is not a speed.",
                .remedy = "Type the speed in km/h as a number, for example 90, then click "
                          "Change."};
    case ErrorKind::SpeedTooLarge:
        return {.happened = "A speed of " + error.text + " km/h is too large to store in road.bin.",
                .remedy = "Type a smaller speed, then click Change."};
#ifdef _WIN32
    case ErrorKind::WriteDenied:
        return {.happened = canRead + "Windows does not give this user the right to.",
                // Under Wine a refusal of Linux's comes as access denied.
                .remedy = surroundings.underWine
                              ? "Under Wine, Linux decides who may change a file: allow your "
                                "Linux user to write to road.bin (its permissions, or a mark "
                                "such as chattr +i), then try again."
                          : surroundings.elevated
                              ? "Quillet already runs as administrator, so check road.bin's own "
                                "permissions (right-click it, Properties, Security) and that "
                                "\"Read-only\" is cleared there, and close any program that "
                                "holds it, such as the game or an antivirus scan, then try again."
                              : "A game installed under Program Files can be changed only with "
                                "administrator rights: start Quillet as administrator, or copy "
                                "the game to a folder of your own, such as C:\\Games."};
    case ErrorKind::FileInUse:
        return {.happened = canRead + "another program has it open, for example the game.",
                .remedy = "Close the game, then try again."};
    case ErrorKind::FileReadOnly:
    case ErrorKind::FileImmutable:
        return {.happened = canRead + "it is marked read-only.",
                .remedy = "Right-click road.bin, choose Properties and clear \"Read-only\", then "
                          "try again."};
    case ErrorKind::MediumReadOnly:
        return {.happened = canRead + "it lies on a disk that cannot be written, such as a CD or "
                                      "DVD or a write-protected drive.",
                .remedy = "Copy the game's folder to a hard disk, then try again."};
#else
    case ErrorKind::WriteDenied:
        return {.happened = canRead + "it belongs to " + error.owner +
                            ", and its permissions do not let " + error.user + " change it.",
                .remedy = "Start Quillet as " + error.owner + ", or have " + error.owner +
                          " allow you to write to it, then try again."};
    case ErrorKind::FileInUse:
        return {.happened = canRead + "another program is using it, for example the game.",
                .remedy = "Close it, then try again."};
    case ErrorKind::FileReadOnly:
        return {.happened = canRead + "it is marked read-only (no one may write to it).",
                .remedy = "Allow its owner to write to it with \"chmod u+w " + file +
                          "\", then try again."};
    case ErrorKind::FileImmutable:
        return {.happened = canRead + "it is marked unchangeable (immutable).",
                .remedy = "Clear the mark with \"sudo chattr -i " + file + "\", then try again."};
    case ErrorKind::MediumReadOnly:
        return {.happened = canRead + "it lies on a disk that is mounted read-only.",
                .remedy = "Copy the game's folder to a disk that can be written, or mount this "
                          "one for writing, then try again."};
#endif
    case ErrorKind::NoProgramFolder:
        return {.happened = "Quillet cannot tell which folder it is in: " + cause + ".",
                .remedy = "Start Quillet again from the game's folder."};
    }
    return {};
}

} // namespace

std::string Message::text() const {
    std::string joined = happened;
    for (const std::string* part : {&howFar, &remedy})
        if (!part->empty())
            joined += " " + *part;
    return closes ? joined + "\n\nQuillet cannot go on and will close." : joined;
}

Message messageFor(const RoadError& error, Moment moment, const Surroundings& surroundings) {
    Message message = partsOf(error, moment, surroundings, displayPath(error.file));
    message.kind = error.kind;
    if (error.run)
        message.howFar = howFarOf(*error.run);
    else if (moment == Moment::Click || refusesWrite(error.kind))
        message.howFar = "Nothing was changed.";
    message.closes = moment == Moment::StartUp && !refusesWrite(error.kind);
    return message;
}

Message unexpectedFailure(const char* what, Moment moment) {
    return {.happened = std::string("Quillet could not go on: ") + what + ".",
            .remedy = "Close some programs, then try again.",
            .closes = moment == Moment::StartUp};
}

Message windowFailed(std::error_code cause) {
    return {.happened = "Quillet cannot open its window" +
                        (cause ? ": " + describe(cause) : std::string()) + ".",
            .remedy = "Close some programs, or restart Windows, and start Quillet again."};
}

std::string restartQuestion(const Message& message) {
    return message.text() + "\n\nStart Quillet again as administrator?";
}

} // namespace quillet::form
