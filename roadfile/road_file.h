#pragma once

#include "native_file.h"
#include "road_layout.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillet {

inline constexpr const char* RoadFileName = "road.bin";

struct FileOptions {
    // Bytes read or written per system call, never fewer than one record: fields are 4 bytes,
    // and one call per field would be far too slow on a large file. A small file gets a block
    // of its own size.
    std::size_t blockSize = 1u << 19;
    // The real disk, unless a test stands failing or slow storage in for it.
    StorageFault storage = {};
};

// Where "road.bin" lives, and how to open it.
struct RoadLocation {
    RoadLocation(std::filesystem::path folderPath, FileOptions fileOptions = {})
        : folder(std::move(folderPath)), options(fileOptions) {}
    std::filesystem::path folder;
    FileOptions options;
};

// The folder, the platform's separator and "road.bin", with nothing else inserted or removed.
std::filesystem::path roadFilePath(const std::filesystem::path& folder);

namespace detail {
// Bytes that start at a page boundary. The kernel copies a file into such a buffer at full
// speed; into one 8 to 24 bytes past a boundary, where the allocator puts a large vector,
// some processors copy at half that or less.
class PageAlignedBytes {
public:
    static constexpr std::size_t Alignment = 4096;
    // Over-allocated and aligned by hand: the aligned forms of new need C runtime functions
    // that not every Windows Quillet runs on is sure to have.
    explicit PageAlignedBytes(std::size_t size)
        : storage_(std::make_unique<std::byte[]>(size + Alignment - 1)),
          bytes_(storage_.get() +
                 (Alignment - reinterpret_cast<std::uintptr_t>(storage_.get()) % Alignment) %
                     Alignment),
          size_(size) {}
    std::byte* data() const { return bytes_; }
    std::size_t size() const { return size_; }
    std::byte* begin() const { return data(); }
    std::byte* end() const { return data() + size_; }

private:
    std::unique_ptr<std::byte[]> storage_;
    std::byte* bytes_;
    std::size_t size_;
};

// The one block of a file that every handle on it in this process reads and writes.
struct SharedBlock {
    // Far below any offset, so that the next access loads the block.
    static constexpr std::int64_t Nowhere = std::numeric_limits<std::int64_t>::min() / 2;

    SharedBlock(FileIdentity file, std::uint64_t blockCapacity, std::int64_t size)
        : identity(file), capacity(blockCapacity),
          bytes(static_cast<std::size_t>(blockCapacity) + layout::FieldSize - 1), fileSize(size) {
        clearDirty();
    }

    FileIdentity identity;
    std::uint64_t capacity;
    // capacity + 3 spare bytes, so that a field that starts in the block always fits.
    PageAlignedBytes bytes;
    std::int64_t start = Nowhere;
    std::int64_t fileSize = 0;
    // The changed bytes, not yet in the file, and a handle that may put them there.
    std::size_t dirtyBegin = 0;
    std::size_t dirtyEnd = 0;
    NativeFile* writer = nullptr;
    // Where the last write into the file ended: a pass that fails to read has done its work
    // below it, and nothing above it.
    std::int64_t writtenEnd = 0;

    bool dirty() const { return dirtyEnd > dirtyBegin; }
    void clearDirty() {
        dirtyBegin = bytes.size();
        dirtyEnd = 0;
        writer = nullptr;
    }
};
} // namespace detail

// Positioned 4-byte access to "road.bin" at 1-based positions, little-endian, in place.
// Reads past the end of the file yield zero bytes; writes past it extend the file.
//
// Every handle on one file in this process reads and writes one shared block of it, as
// processes share the system's page cache: what one handle writes, the others read at once,
// and no write-back can put stale bytes over another handle's. Each handle still opens the
// file itself, read-write or, where that is refused, read-only; a change through a read-only
// handle is refused before anything is written.
class RoadFile {
public:
    explicit RoadFile(const RoadLocation& location);
    // Puts this handle's pending writes into the file on the way out of a failed operation,
    // so that what was done stays done; close() is the call that reports failures.
    ~RoadFile();
    RoadFile(const RoadFile&) = delete;
    RoadFile& operator=(const RoadFile&) = delete;

    std::int32_t ReadInt32(std::int32_t position) {
        return static_cast<std::int32_t>(load(fieldAt(position)));
    }
    float ReadFloat32(std::int32_t position) {
        return std::bit_cast<float>(load(fieldAt(position)));
    }
    void WriteFloat32(std::int32_t position, float value) {
        std::byte* field = fieldAt(position);
        toChange(std::span<const std::byte>(field, layout::FieldSize));
        store(field, std::bit_cast<std::uint32_t>(value));
    }

    // Up to `count` whole records of `recordSize` bytes (at most a block) from `position` on,
    // as they stand in the block, so that a pass can work on many records with the positions
    // checked once. Holds at least one record. Valid until the next call on any handle of the
    // file.
    std::span<const std::byte> records(std::int32_t position, std::int32_t recordSize,
                                       std::int32_t count);
    // The same bytes, to be changed now: they go into the file with the block. Asked for just
    // before the change, since a progress report may let another handle put the block into
    // the file meanwhile. Throws the reason when this handle may not write.
    std::span<std::byte> toChange(std::span<const std::byte> bytes) {
        if (!file_.writable())
            requireWritable();
        detail::SharedBlock& block = *block_;
        const auto begin = static_cast<std::size_t>(bytes.data() - block.bytes.data());
        block.dirtyBegin = std::min(block.dirtyBegin, begin);
        block.dirtyEnd = std::max(block.dirtyEnd, begin + bytes.size());
        block.writer = &file_;
        wrote_ = true;
        return {block.bytes.data() + begin, bytes.size()};
    }

    static std::uint32_t load(const std::byte* bytes) {
        return std::to_integer<std::uint32_t>(bytes[0]) |
               std::to_integer<std::uint32_t>(bytes[1]) << 8 |
               std::to_integer<std::uint32_t>(bytes[2]) << 16 |
               std::to_integer<std::uint32_t>(bytes[3]) << 24;
    }
    // Spelled out, not looped, so that the compiler makes one 4-byte store of it.
    static void store(std::byte* bytes, std::uint32_t value) {
        bytes[0] = static_cast<std::byte>(value);
        bytes[1] = static_cast<std::byte>(value >> 8);
        bytes[2] = static_cast<std::byte>(value >> 16);
        bytes[3] = static_cast<std::byte>(value >> 24);
    }

    // Throws the reason when the file was opened read-only, because it may not be changed.
    void requireWritable() const;

    // Bytes in the file, counting writes not yet in it.
    std::int64_t length() const;
    void close();
    const std::filesystem::path& path() const { return path_; }

private:
    std::byte* fieldAt(std::int32_t position) {
        const detail::SharedBlock& block = *block_;
        const auto inBlock = static_cast<std::uint64_t>(std::int64_t{position} - 1 - block.start);
        // A block never starts below offset 0, so this also refuses positions below 1.
        if (inBlock < block.capacity)
            return block_->bytes.data() + inBlock;
        return fieldAtSlow(position);
    }
    std::byte* fieldAtSlow(std::int32_t position);
    // Moves the block to start at `start`, putting what was changed in it into the file first.
    void moveBlock(std::int64_t start);
    // Puts the block's changed bytes into the file through `through`.
    void flush(NativeFile& through);

    std::filesystem::path path_;
    NativeFile file_;
    std::shared_ptr<detail::SharedBlock> block_;
    // Whether this handle changed bytes that are not in the file yet.
    bool wrote_ = false;
    bool closed_ = false;
};

} // namespace quillet
