#pragma once

// What went wrong, as facts: the editor words them for the player (ui/messages.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace quillet {

enum class ErrorKind {
    // The file cannot be opened as a road file.
    FileNotFound,
    IsAFolder,
    NotARegularFile,
    CannotOpen, // cause
    // A transfer failed: where (at) and the system's cause.
    ReadFailed,
    WriteFailed,
    CloseFailed, // cause
    SizeFailed,  // cause
    // The writes are in the file, but the system could not put them on the disk (cause).
    FlushFailed,
    // Another program changed the file: during a run (cause, a ChangedUnderHandle), or since
    // Quillet read its counts (table, count now, expected as read).
    FileChanged,
    CountsChanged,
    CheckFailed, // cause: whether it did could not be told
    // The file is damaged or not a road file.
    NegativeCount,  // count
    TooManyRecords, // table, count
    FileTooShort,   // length, expected: the bytes its records need
    BadPosition,    // at: the position asked for
    // The speed box.
    NotANumber,    // text
    SpeedTooLarge, // text
    // The file may be read but not changed: it was opened read-only, and nothing is written.
    WriteDenied, // owner and user, where the system names them
    FileInUse,
    FileReadOnly,
    FileImmutable,
    MediumReadOnly,
    // Where Quillet itself is cannot be told.
    NoProgramFolder, // cause
};

// Whether the error is a refusal to change a file that could still be read.
constexpr bool refusesWrite(ErrorKind kind) {
    return kind >= ErrorKind::WriteDenied && kind <= ErrorKind::MediumReadOnly;
}

// How another program changed the file under an open handle, as the error of the check that
// found it out.
enum class ChangedUnderHandle { Shortened = 1, Replaced };
std::error_code make_error_code(ChangedUnderHandle change);
const std::error_category& changedUnderHandleCategory();

enum class RecordTable { Primary, Secondary, Both };

// How far a run got before it failed: records done from the first, in each table it writes.
struct RunProgress {
    enum class Operation { LeftHand, RightHand, SpeedChange } operation;
    std::int64_t done = 0;
    std::int64_t count = 0;
    std::int64_t secondaryDone = 0;
    std::int64_t secondaryCount = 0;
};

// The one error the core raises: its kind and the facts that kind needs, named beside it.
struct RoadError {
    ErrorKind kind;
    std::filesystem::path file = {};
    std::error_code cause = {};
    std::int64_t at = 0;
    RecordTable table = RecordTable::Primary;
    std::int64_t count = 0;
    std::int64_t expected = 0;
    std::int64_t length = 0;
    std::string text = {};
    std::string owner = {};
    std::string user = {};
    // The file layer's, once a handle has written: every byte it changed below this offset is
    // in the file.
    std::optional<std::int64_t> writtenBefore = {};
    // The operation's, for a run that failed once under way.
    std::optional<RunProgress> run = {};
};

// The user-facing text of a path, as UTF-8.
std::string displayPath(const std::filesystem::path& path);

} // namespace quillet

template <> struct std::is_error_code_enum<quillet::ChangedUnderHandle> : std::true_type {};
