#pragma once

// What went wrong with road.bin, as facts: the editor words them for the player (ui/messages.h).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>

namespace quillet {

// How another program changed the file under an open handle.
enum class ChangedUnderHandle { Shortened, Replaced };

enum class RecordTable { Primary, Secondary, Both };

// Each kind of error with the facts it carries, a kind a line.
// clang-format off
namespace errors {
// The file cannot be opened as a road file.
struct FileNotFound {};
struct IsAFolder {};
struct NotARegularFile {};
struct CannotOpen { std::error_code cause; };
// A call on the open file failed, with the system's cause; a transfer says at which byte.
struct ReadFailed { std::error_code cause; std::int64_t at; };
struct WriteFailed { std::error_code cause; std::int64_t at; };
struct CloseFailed { std::error_code cause; };
struct SizeFailed { std::error_code cause; };
// The writes are in the file, but the system could not put them on the disk.
struct FlushFailed { std::error_code cause; };
// Whether another program changed the file during a run could not be told.
struct CheckFailed { std::error_code cause; };
// Another program changed the file during a run.
struct FileChanged { ChangedUnderHandle how; };
// Another program changed a record count since Quillet read it.
struct CountsChanged { RecordTable table; std::int64_t countNow; std::int64_t countRead; };
// The file is damaged or not a road file: the count it claims, or its length against the bytes
// its records need.
struct NegativeCount { std::int64_t count; };
struct TooManyRecords { RecordTable table; std::int64_t count; };
struct FileTooShort { std::int64_t length; std::int64_t needed; };
// The file may be read but not changed: it was opened read-only, and nothing is written. The
// owner and the user are named where the system names them.
struct WriteDenied { std::string owner = {}; std::string user = {}; };
struct FileInUse {};
struct FileReadOnly {};
struct FileImmutable {};
struct MediumReadOnly {};
// Where Quillet itself is cannot be told.
struct NoProgramFolder { std::error_code cause; };
} // namespace errors
// clang-format on

using ErrorFacts =
    std::variant<errors::FileNotFound, errors::IsAFolder, errors::NotARegularFile,
                 errors::CannotOpen, errors::ReadFailed, errors::WriteFailed, errors::CloseFailed,
                 errors::SizeFailed, errors::FlushFailed, errors::CheckFailed, errors::FileChanged,
                 errors::CountsChanged, errors::NegativeCount, errors::TooManyRecords,
                 errors::FileTooShort, errors::WriteDenied, errors::FileInUse, errors::FileReadOnly,
                 errors::FileImmutable, errors::MediumReadOnly, errors::NoProgramFolder>;

// Where `Facts` stands among ErrorFacts.
template <typename Facts, std::size_t index = 0> constexpr std::size_t kindIndex() {
    if constexpr (std::is_same_v<Facts, std::variant_alternative_t<index, ErrorFacts>>)
        return index;
    else
        return kindIndex<Facts, index + 1>();
}

// Each kind by the name of its facts.
enum class ErrorKind : std::size_t {
    FileNotFound = kindIndex<errors::FileNotFound>(),
    IsAFolder = kindIndex<errors::IsAFolder>(),
    NotARegularFile = kindIndex<errors::NotARegularFile>(),
    CannotOpen = kindIndex<errors::CannotOpen>(),
    ReadFailed = kindIndex<errors::ReadFailed>(),
    WriteFailed = kindIndex<errors::WriteFailed>(),
    CloseFailed = kindIndex<errors::CloseFailed>(),
    SizeFailed = kindIndex<errors::SizeFailed>(),
    FlushFailed = kindIndex<errors::FlushFailed>(),
    CheckFailed = kindIndex<errors::CheckFailed>(),
    FileChanged = kindIndex<errors::FileChanged>(),
    CountsChanged = kindIndex<errors::CountsChanged>(),
    NegativeCount = kindIndex<errors::NegativeCount>(),
    TooManyRecords = kindIndex<errors::TooManyRecords>(),
    FileTooShort = kindIndex<errors::FileTooShort>(),
    WriteDenied = kindIndex<errors::WriteDenied>(),
    FileInUse = kindIndex<errors::FileInUse>(),
    FileReadOnly = kindIndex<errors::FileReadOnly>(),
    FileImmutable = kindIndex<errors::FileImmutable>(),
    MediumReadOnly = kindIndex<errors::MediumReadOnly>(),
    NoProgramFolder = kindIndex<errors::NoProgramFolder>(),
};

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

    ErrorKind kind() const { return static_cast<ErrorKind>(facts.index()); }
};

// The user-facing text of a path, as UTF-8.
std::string displayPath(const std::filesystem::path& path);

} // namespace quillet
