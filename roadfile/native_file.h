#pragma once

#include "road_error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <system_error>

namespace quillet {

// Which file a handle is open on, whatever path it was opened by.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

enum class Transfer { Read, Write };

// Storage that fails or is slow, for tests: asked before each transfer reaches the system; a
// non-empty error fails that transfer as the storage would. Empty for the real disk.
using StorageFault =
    std::function<std::error_code(Transfer transfer, std::int64_t offset, std::size_t size)>;

// One open handle on a regular file, shared for reading and writing with other handles on
// the same file. Read-write where the system allows it, else read-only, so that a file the
// user may not change can still be shown. Owns the handle; closes it when destroyed.
class NativeFile {
public:
    // Throws RoadError: FileNotFound when the file is missing (it is never created),
    // FileAccess when it is a folder, not a regular file, or cannot be opened at all.
    explicit NativeFile(const std::filesystem::path& file, StorageFault fault = {});
    ~NativeFile();
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    std::int64_t size() const;
    FileIdentity identity() const { return identity_; }
    // Reads up to out.size() bytes at offset; `got` is short only at the end of the file.
    std::error_code readAt(std::int64_t offset, std::span<std::byte> out, std::size_t& got) const;
    // Writes all of data at offset; on failure `written` says how much of it reached the file.
    std::error_code writeAt(std::int64_t offset, std::span<const std::byte> data,
                            std::size_t& written);
    std::error_code close();

    // Whether writes may be made; if not, why not, as the error a change must raise.
    bool writable() const { return !writeRefusal_; }
    const std::optional<RoadError>& writeRefusal() const { return writeRefusal_; }

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int descriptor_ = -1;
#endif
    std::error_code fault(Transfer transfer, std::int64_t offset, std::size_t size) const {
        return fault_ ? fault_(transfer, offset, size) : std::error_code{};
    }

    std::filesystem::path path_;
    StorageFault fault_;
    FileIdentity identity_;
    std::optional<RoadError> writeRefusal_;
};

#ifdef _WIN32
// Whether this is Wine, where rights come from Linux and no administrator can help.
bool runningUnderWine();
// Whether Quillet already runs with administrator rights, where starting again with them
// cannot help either.
bool runningElevated();
#endif

// The user-facing text of a path, as UTF-8.
std::string displayPath(const std::filesystem::path& path);

} // namespace quillet
