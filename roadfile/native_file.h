#pragma once

// One open handle on a regular file: the file layer's own, behind RoadFile.

#include "road_error.h"
#include "road_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>
#ifdef _WIN32
#include <mutex>
#endif

namespace quillet {

// Which file a handle is open on, whatever path it was opened by.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// How another program changed the file under an open handle, as the error of the write that
// found it out and so did not happen.
enum class ChangedUnderHandle { Shortened = 1, Replaced };
std::error_code make_error_code(ChangedUnderHandle change);
const std::error_category& changedUnderHandleCategory();

// A handle on a regular file. For reading, shared with every other handle; for changing,
// read-write and shared for reading only where the system has sharing modes, so that no other
// program writes, shortens, replaces or deletes the file while it is open, or else read-only,
// so that a file the user may not change can still be shown. Closes it when destroyed.
class NativeFile {
public:
    // Throws RoadError: FileNotFound when the file is missing (it is never created),
    // FileAccess when it is a folder, not a regular file, or cannot be opened at all.
    NativeFile(const std::filesystem::path& file, FileUse use, StorageFault fault = {});
    ~NativeFile();
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    std::int64_t size() const;
    FileIdentity identity() const { return identity_; }
    // Which thread of a pass reads: where the system carries out one handle's calls one at a
    // time (Windows), the second reads through a handle of its own on the same file.
    enum class Reader { First, Second };
    // Reads up to out.size() bytes at offset; `got` is short only at the end of the file.
    // Reads and writes may come from two threads at once.
    std::error_code readAt(std::int64_t offset, std::span<std::byte> out, std::size_t& got,
                           Reader reader = Reader::First) const;
    // Writes all of data at offset into the file as it is now; on failure `written` says how
    // much of it reached the file. Writes nothing, with a ChangedUnderHandle error, when the
    // handle's path names another file now, or the file is shorter than `knownLength` (its
    // length as the caller last knew it) where the data goes.
    std::error_code writeAt(std::int64_t offset, std::span<const std::byte> data,
                            std::size_t& written, std::int64_t knownLength);
    std::error_code close();

    // Whether writes may be made; if not, why not, as the error a change must raise.
    bool writable() const { return writable_; }
    const std::optional<RoadError>& writeRefusal() const { return writeRefusal_; }

private:
    std::error_code fault(Transfer transfer, std::int64_t offset, std::size_t size) const {
        return fault_ ? fault_(transfer, offset, size) : std::error_code{};
    }
    // Whether another program shortened the file below `needed` bytes, or put another file at
    // its path, since it was opened.
    std::error_code changedUnderHandle(std::int64_t needed) const;

#ifdef _WIN32
    void* secondReader() const;

    void* handle_ = nullptr;
    // Opened when a second thread first reads; null if it could not be.
    mutable void* secondReader_ = nullptr;
    mutable std::once_flag secondReaderOpened_;
#else
    int descriptor_ = -1;
#endif
    std::filesystem::path path_;
    StorageFault fault_;
    FileIdentity identity_;
    bool writable_ = false;
    std::optional<RoadError> writeRefusal_;
};

} // namespace quillet

template <> struct std::is_error_code_enum<quillet::ChangedUnderHandle> : std::true_type {};
