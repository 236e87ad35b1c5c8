#pragma once

// One open handle on a regular file: the file layer's own, behind RoadFile.

#include "road_error.h"
#include "road_file.h"
#include "system_calls.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>
#include <variant>

namespace quillet {

// A handle on a regular file. For reading, shared with every other handle; for changing,
// read-write and shared for reading only where the system has sharing modes, so that no other
// program writes, shortens, replaces or deletes the file while it is open, or else read-only,
// so that a file the user may not change can still be shown. Once open, every call goes through
// `calls`. Closes it when destroyed.
class NativeFile {
public:
    // Throws RoadError: FileNotFound when the file is missing (it is never created), IsAFolder,
    // NotARegularFile, or CannotOpen.
    NativeFile(const std::filesystem::path& file, FileUse use, SystemCalls calls);
    ~NativeFile();
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    std::error_code size(std::int64_t& bytes) const;
    // One system call each, but for interrupted ones, which are made again: `done` bytes moved,
    // 0 for a read at the end of the file.
    std::error_code readSome(std::int64_t offset, std::span<std::byte> out,
                             std::size_t& done) const;
    std::error_code writeSome(std::int64_t offset, std::span<const std::byte> data,
                              std::size_t& done);
    // Whether another program shortened the file below `knownLength` bytes, or put another
    // file at its path, since it was opened; or the system's error where it could not tell.
    // Before a write, as quick as the system allows; at the end of a run, whole.
    enum class Check { BeforeWrite, Whole };
    using Look = std::variant<std::monostate, ChangedUnderHandle, std::error_code>;
    Look changedUnder(std::int64_t knownLength, Check check) const;
    // Returns once every write is on the disk.
    std::error_code flush();
    std::error_code close();

    // Whether writes may be made; if not, why not, as the error a change must raise.
    bool writable() const { return writable_; }
    const std::optional<RoadError>& writeRefusal() const { return writeRefusal_; }

private:
    NativeHandle handle_ = NoHandle;
    SystemCalls calls_;
    std::filesystem::path path_;
    std::optional<FileIdentity> identity_;
    bool writable_ = false;
    std::optional<RoadError> writeRefusal_;
};

} // namespace quillet
