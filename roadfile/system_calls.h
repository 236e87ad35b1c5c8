#pragma once

// The system calls a handle on "road.bin" makes once it is open, in one table: the real
// system's by default, or a test's, which can make any of them fail, come back short or be
// interrupted at a chosen point.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <system_error>

namespace quillet {

#ifdef _WIN32
using NativeHandle = void*;
inline const NativeHandle NoHandle = nullptr;
#else
using NativeHandle = int;
inline constexpr NativeHandle NoHandle = -1;
#endif

// Which file a handle is open on, whatever path it was opened by.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// What a look at the file that a path names now tells.
struct NamedFile {
    FileIdentity identity;
    std::int64_t size = 0;
};

// Each entry is one call as the system makes it: `done` bytes moved (0 at the end of the file
// for a read), and the system's error, interrupted ones included; retrying is the caller's.
struct SystemCalls {
    std::function<std::error_code(NativeHandle, std::int64_t offset, std::span<std::byte> out,
                                  std::size_t& done)>
        read;
    std::function<std::error_code(NativeHandle, std::int64_t offset,
                                  std::span<const std::byte> data, std::size_t& done)>
        write;
    std::function<std::error_code(NativeHandle, std::int64_t& size)> size;
    std::function<std::error_code(const std::filesystem::path&, NamedFile& named)> lookUp;
    // Makes every write through the handle durable: on the disk, not only in memory.
    std::function<std::error_code(NativeHandle)> flush;
    std::function<std::error_code(NativeHandle)> close;
};

// This system's own calls.
const SystemCalls& platformCalls();

} // namespace quillet
