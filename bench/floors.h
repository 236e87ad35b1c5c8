#pragma once

// The machine's own floors for a pass over a file: one raw read of every block, and one that
// also writes every block back as it was. Plain system calls into a page-aligned buffer, and
// nothing of Quillet's, so that a floor cannot be slowed by what it judges.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quillet::bench {

// The size of Quillet's blocks, spelled out here on purpose.
inline constexpr std::size_t FloorBlockSize = std::size_t{1} << 19;
inline constexpr std::size_t FloorAlignment = 4096;

// One pass; returns a byte of what was read, so that the compiler keeps the reads.
inline std::uint64_t floorPass(const std::filesystem::path& file, bool writeBack) {
    static std::byte* const block =
        static_cast<std::byte*>(::operator new (FloorBlockSize, std::align_val_t{FloorAlignment}));
    std::uint64_t sum = 0;
    std::uint64_t offset = 0;
#ifdef _WIN32
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + file.string());
    for (;;) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!::ReadFile(handle, block, static_cast<DWORD>(FloorBlockSize), &got, &at) || got == 0)
            break;
        sum += std::to_integer<std::uint64_t>(block[0]);
        if (writeBack) {
            DWORD written = 0;
            ::WriteFile(handle, block, got, &written, &at);
        }
        offset += got;
        if (got < FloorBlockSize)
            break;
    }
    ::CloseHandle(handle);
#else
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        throw std::runtime_error("cannot open " + file.string());
    for (;;) {
        const ssize_t got = ::pread(descriptor, block, FloorBlockSize, static_cast<off_t>(offset));
        if (got <= 0)
            break;
        sum += std::to_integer<std::uint64_t>(block[0]);
        if (writeBack && ::pwrite(descriptor, block, static_cast<std::size_t>(got),
                                  static_cast<off_t>(offset)) != got)
            break;
        offset += static_cast<std::uint64_t>(got);
        if (static_cast<std::size_t>(got) < FloorBlockSize)
            break;
    }
    ::close(descriptor);
#endif
    return sum;
}

} // namespace quillet::bench
