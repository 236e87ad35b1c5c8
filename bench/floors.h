#pragma once

// The machine's own floors for a pass over a file: one raw read of every block, one that also
// writes every block back as it was, and its durable twin, which then flushes the file to the
// disk as a pass that wrote does. Plain system calls into a page-aligned buffer, and
// nothing of Quillet's, so that a floor cannot be slowed by what it judges. A floor is the
// fastest such pass on one thread, as Quillet's passes run, at any block size: the size that
// pays differs from machine to machine, since a system call costs more on some.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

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

inline constexpr std::array<std::size_t, 6> FloorBlockSizes = {
    std::size_t{1} << 18, std::size_t{1} << 19, std::size_t{1} << 20,
    std::size_t{1} << 21, std::size_t{1} << 22, std::size_t{1} << 23};
inline constexpr std::size_t FloorAlignment = 4096;

// What a floor pass does to each block.
enum class FloorPass { Read, WriteBack, DurableWriteBack };

// How a floor pass goes: its block size.
struct FloorShape {
    std::size_t blockSize;
};

// One pass of `shape`'s over the file; returns a byte of what was read, so that the compiler
// keeps the reads.
inline std::uint64_t floorPass(const std::filesystem::path& file, FloorPass pass,
                               FloorShape shape) {
    const bool writeBack = pass != FloorPass::Read;
    static std::byte* const block = static_cast<std::byte*>(
        ::operator new (FloorBlockSizes.back(), std::align_val_t{FloorAlignment}));
    const std::size_t blockSize = std::min(shape.blockSize, FloorBlockSizes.back());
    std::uint64_t sum = 0;
    std::uint64_t offset = 0;
#ifdef _WIN32
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + file.string());
    for (;; offset += blockSize) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!::ReadFile(handle, block, static_cast<DWORD>(blockSize), &got, &at) || got == 0)
            break;
        sum += std::to_integer<std::uint64_t>(block[0]);
        if (writeBack) {
            DWORD written = 0;
            ::WriteFile(handle, block, got, &written, &at);
        }
        if (got < blockSize)
            break;
    }
    if (pass == FloorPass::DurableWriteBack)
        ::FlushFileBuffers(handle);
    ::CloseHandle(handle);
#else
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        throw std::runtime_error("cannot open " + file.string());
    for (;; offset += blockSize) {
        const ssize_t got = ::pread(descriptor, block, blockSize, static_cast<off_t>(offset));
        if (got <= 0)
            break;
        sum += std::to_integer<std::uint64_t>(block[0]);
        if (writeBack && ::pwrite(descriptor, block, static_cast<std::size_t>(got),
                                  static_cast<off_t>(offset)) != got)
            break;
        if (static_cast<std::size_t>(got) < blockSize)
            break;
    }
    if (pass == FloorPass::DurableWriteBack)
        ::fdatasync(descriptor);
    ::close(descriptor);
#endif
    return sum;
}

struct Floor {
    FloorShape shape;
    double seconds; // the fastest pass of that shape
};

// The shape whose passes are fastest on this file, from `rounds` passes of each taken in turns,
// so that every shape sees the same machine; `beforeEach` runs untimed before each pass.
inline Floor fastestFloor(const std::filesystem::path& file, FloorPass pass, int rounds = 5,
                          const std::function<void()>& beforeEach = {}) {
    std::vector<Floor> floors;
    for (const std::size_t size : FloorBlockSizes)
        floors.push_back({{size}, 1e9});
    volatile std::uint64_t kept = 0;
    for (int round = 0; round < rounds; ++round)
        for (Floor& floor : floors) {
            if (beforeEach)
                beforeEach();
            const auto start = std::chrono::steady_clock::now();
            kept = kept + floorPass(file, pass, floor.shape);
            floor.seconds = std::min(
                floor.seconds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    return *std::min_element(floors.begin(), floors.end(),
                             [](const Floor& a, const Floor& b) { return a.seconds < b.seconds; });
}

} // namespace quillet::bench
