#pragma once

// What went wrong with road.bin, as facts: the editor words them for the player (ui/messages.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

namespace quillet {

enum class ErrorKind {
    FileNotFound,
    IsAFolder,
    NotARegularFile,
    CannotOpen,
    ReadFailed,
    WriteFailed,
    CloseFailed,
    SizeFailed,
    FlushFailed,
    CheckFailed,
    FileChanged,
    CountsChanged,
    NegativeCount,
    TooManyRecords,
    FileTooShort,
    WriteDenied,
    FileInUse,
    FileReadOnly,
    FileImmutable,
    MediumReadOnly,
    NoProgramFolder,
};

// How another program changed the file under an open handle, as the error of the check that
// found it out.
enum class ChangedUnderHandle { Shortened = 1, Replaced };
std::error_code make_error_code(ChangedUnderHandle change);
const std::error_category& changedUnderHandleCategory();

enum class RecordTable { Primary, Secondary, Both };

// Each kind with the facts it carries.
namespace errors {
// The file cannot be opened as a road file.
struct FileNotFound {
    static constexpr ErrorKind kind = ErrorKind::FileNotFound;
};
struct IsAFolder {
    static constexpr ErrorKind kind = ErrorKind::IsAFolder;
};
struct NotARegularFile {
    static constexpr ErrorKind kind = ErrorKind::NotARegularFile;
};
struct CannotOpen {
    static constexpr ErrorKind kind = ErrorKind::CannotOpen;
    std::error_code cause;
};
// A call on the open file failed, with the system's cause; a transfer says at which byte.
struct ReadFailed {
    static constexpr ErrorKind kind = ErrorKind::ReadFailed;
    std::error_code cause;
    std::int64_t at;
};
struct WriteFailed {
    static constexpr ErrorKind kind = ErrorKind::WriteFailed;
    std::error_code cause;
    std::int64_t at;
};
struct CloseFailed {
    static constexpr ErrorKind kind = ErrorKind::CloseFailed;
    std::error_code cause;
};
struct SizeFailed {
    static constexpr ErrorKind kind = ErrorKind::SizeFailed;
    std::error_code cause;
};
// The writes are in the file, but the system could not put them on the disk.
struct FlushFailed {
    static constexpr ErrorKind kind = ErrorKind::FlushFailed;
    std::error_code cause;
};
// Whether another program changed the file during a run could not be told.
struct CheckFailed {
    static constexpr ErrorKind kind = ErrorKind::CheckFailed;
    std::error_code cause;
};
// Another program changed the file during a run.
struct FileChanged {
    static constexpr ErrorKind kind = ErrorKind::FileChanged;
    ChangedUnderHandle how;
};
// Another program changed a record count since Quillet read it.
struct CountsChanged {
    static constexpr ErrorKind kind = ErrorKind::CountsChanged;
    RecordTable table;
    std::int64_t countNow;
    std::int64_t countRead;
};
// The file is damaged or not a road file: the count it claims, or its length against the bytes
// its records need.
struct NegativeCount {
    static constexpr ErrorKind kind = ErrorKind::NegativeCount;
    std::int64_t count;
};
struct TooManyRecords {
    static constexpr ErrorKind kind = ErrorKind::TooManyRecords;
    RecordTable table;
    std::int64_t count;
};
struct FileTooShort {
    static constexpr ErrorKind kind = ErrorKind::FileTooShort;
    std::int64_t length;
    std::int64_t needed;
};
// The file may be read but not changed: it was opened read-only, and nothing is written.
struct WriteDenied {
    static constexpr ErrorKind kind = ErrorKind::WriteDenied;
    // Where the system names them.
    std::string owner = {};
    std::string user = {};
};
struct FileInUse {
    static constexpr ErrorKind kind = ErrorKind::FileInUse;
};
struct FileReadOnly {
    static constexpr ErrorKind kind = ErrorKind::FileReadOnly;
};
struct FileImmutable {
    static constexpr ErrorKind kind = ErrorKind::FileImmutable;
};
struct MediumReadOnly {
    static constexpr ErrorKind kind = ErrorKind::MediumReadOnly;
};
// Where Quillet itself is cannot be told.
struct NoProgramFolder {
    static constexpr ErrorKind kind = ErrorKind::NoProgramFolder;
    std::error_code cause;
};
} // namespace errors

using ErrorFacts =
    std::variant<errors::FileNotFound, errors::IsAFolder, errors::NotARegularFile,
                 errors::CannotOpen, errors::ReadFailed, errors::WriteFailed, errors::CloseFailed,
                 errors::SizeFailed, errors::FlushFailed, errors::CheckFailed, errors::FileChanged,
                 errors::CountsChanged, errors::NegativeCount, errors::TooManyRecords,
                 errors::FileTooShort, errors::WriteDenied, errors::FileInUse, errors::FileReadOnly,
                 errors::FileImmutable, errors::MediumReadOnly, errors::NoProgramFolder>;

// Whether the error is a refusal to change a file that could still be read.
constexpr bool refusesWrite(ErrorKind kind) {
    using enum ErrorKind;
    return kind == WriteDenied || kind == FileInUse || kind == FileReadOnly ||
           kind == FileImmutable || kind == MediumReadOnly;
}

// How far a run got before it failed: records done, in each table it writes.
struct RunProgress {
    enum class Operation { LeftHand, RightHand, SpeedChange } operation;
    std::int64_t done = 0;
    std::int64_t count = 0;
    std::int64_t secondaryDone = 0;
    std::int64_t secondaryCount = 0;
};

// The one error the file layer and the operations raise: the file, what happened to it and how
// far the work had got.
struct RoadError {
    std::filesystem::path file;
    ErrorFacts facts;
    // The file layer's, once a handle has written: every byte it changed below this offset is
    // in the file.
    std::optional<std::int64_t> writtenBefore = {};
    // The operation's, for a run that failed once under way.
    std::optional<RunProgress> run = {};

    ErrorKind kind() const {
        return std::visit([](const auto& these) { return these.kind; }, facts);
    }
};

// The user-facing text of a path, as UTF-8.
std::string displayPath(const std::filesystem::path& path);

} // namespace quillet

template <> struct std::is_error_code_enum<quillet::ChangedUnderHandle> : std::true_type {};
