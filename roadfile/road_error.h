#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quillet {

enum class ErrorKind {
    Overflow,      // a position or count went past 32-bit signed range
    FloatingPoint, // a speed computation overflowed or was invalid
    FileNotFound,
    FileAccess, // could not open, read or write the file
    BadPosition,
    TypeMismatch, // the speed text is not a number
    FileTooShort,
    FileChanged, // another program rewrote the file since Quillet read it, or during a run
    // The file may be read but not changed; it was opened read-only, and nothing is written.
    WriteDenied,    // this user's rights do not allow it
    FileInUse,      // another program holds it open, for example the game
    FileReadOnly,   // the file is marked read-only
    MediumReadOnly, // the disk it lies on cannot be written
};

// Whether the error is a refusal to change a file that could still be read.
constexpr bool refusesWrite(ErrorKind kind) {
    return kind == ErrorKind::WriteDenied || kind == ErrorKind::FileInUse ||
           kind == ErrorKind::FileReadOnly || kind == ErrorKind::MediumReadOnly;
}

// The one error the core raises. The message is meant for the user: it names the file and
// the reason, and says what was already written when that matters.
class RoadError : public std::runtime_error {
public:
    RoadError(ErrorKind kind, const std::string& message,
              std::optional<std::int64_t> writtenBefore = std::nullopt)
        : std::runtime_error(message), kind_(kind), writtenBefore_(writtenBefore) {}

    ErrorKind kind() const { return kind_; }
    // For a failed write: every byte the operation changed below this offset is in the file.
    std::optional<std::int64_t> writtenBefore() const { return writtenBefore_; }

private:
    ErrorKind kind_;
    std::optional<std::int64_t> writtenBefore_;
};

// The user-facing text of a path, as UTF-8.
std::string displayPath(const std::filesystem::path& path);

// The system's reason for an error, without the line break or full stop some systems end it with.
std::string describe(std::error_code error);

} // namespace quillet
