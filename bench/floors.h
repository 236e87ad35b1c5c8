#pragma once

// The machine's own floors for a pass over a file, in the block size Quillet uses: one raw
// read of every block, and one that also writes every block back as it was.

#include "native_file.h"
#include "road_file.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillet::bench {

// One pass; returns a byte of what was read, so that the compiler keeps the reads.
inline std::uint64_t floorPass(const std::filesystem::path& file, bool writeBack) {
    static std::vector<std::byte> block(FileOptions{}.blockSize);
    NativeFile road(file);
    std::size_t got = 0;
    std::size_t written = 0;
    std::int64_t offset = 0;
    std::uint64_t sum = 0;
    do {
        road.readAt(offset, block, got);
        sum += std::to_integer<std::uint64_t>(block[0]);
        if (writeBack)
            road.writeAt(offset, std::span(block).first(got), written);
        offset += static_cast<std::int64_t>(got);
    } while (got == block.size());
    return sum;
}

} // namespace quillet::bench
