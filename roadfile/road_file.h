#pragma once

#include "native_file.h"
#include "road_layout.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace quillet {

inline constexpr const char* RoadFileName = "road.bin";

struct FileOptions {
    // Bytes read or written per system call. Fields are 4 bytes, so one call per field
    // would be far too slow on a large file.
    std::size_t blockSize = 1u << 19;
    // Seam for tests: asked before each write reaches the operating system; a non-empty
    // error fails that write as the storage would.
    std::function<std::error_code(std::int64_t offset, std::size_t size)> writeFault;
};

// Where "road.bin" lives, and how to open it.
struct RoadLocation {
    RoadLocation(std::filesystem::path folderPath, FileOptions fileOptions = {})
        : folder(std::move(folderPath)), options(std::move(fileOptions)) {}
    std::filesystem::path folder;
    FileOptions options;
};

// The folder, the platform's separator and "road.bin", with nothing else inserted or removed.
std::filesystem::path roadFilePath(const std::filesystem::path& folder);

namespace detail {
// Bumped whenever any handle puts bytes into a file, so that every other handle in the
// process drops what it has read and sees those bytes.
extern std::atomic<std::uint64_t> writeEpoch;
} // namespace detail

// Positioned 4-byte access to "road.bin" at 1-based positions, little-endian, in place.
// Reads past the end of the file yield zero bytes; writes past it extend the file.
// Transfers go through one block-sized window; nothing stays buffered across close().
class RoadFile {
public:
    explicit RoadFile(const RoadLocation& location);
    // Puts pending writes into the file on the way out of a failed operation, so that what
    // was done stays done; close() is the call that reports failures.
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
        store(field, std::bit_cast<std::uint32_t>(value));
        MarkChanged(field);
    }

    // Up to `count` whole records of `recordSize` bytes from `position` on, as they stand in
    // the window, so that a pass can work on many records with the positions checked once.
    // Holds at least one record, or none when a record is larger than a block. Valid until
    // the next call on this file; a changed field must be marked with MarkChanged.
    std::span<std::byte> Records(std::int32_t position, std::int32_t recordSize,
                                 std::int32_t count);
    void MarkChanged(std::byte* field) {
        MarkChangedIf(field, true);
        MarkWritten(field, field + layout::FieldSize);
    }
    // For passes that decide without branching: marks the field only when `changed` holds,
    // and the bytes from `begin` to `end` (every field that may have changed) as to be
    // written back. Those that did not change go back as they were read.
    void MarkChangedIf(std::byte* field, bool changed) {
        const std::size_t slotAt = static_cast<std::size_t>(field - window_.data()) + slotLead_;
        // Every field of the layout lies on a 4-byte boundary of the file: one flag covers it.
        if (slotAt % layout::FieldSize != 0) [[unlikely]]
            return markUnalignedIf(field, changed);
        std::uint8_t& flag = slotFlags_[slotAt / layout::FieldSize];
        flag = changed ? generation_ : flag;
    }
    void MarkWritten(const std::byte* begin, const std::byte* end) {
        dirtyBegin_ = std::min(dirtyBegin_, static_cast<std::size_t>(begin - window_.data()));
        dirtyEnd_ = std::max(dirtyEnd_, static_cast<std::size_t>(end - window_.data()));
    }

    // Marks the fields at `offsets` from `base` as changed, for a pass that changed a
    // record's fields all together: one check of where the record lies for all of them.
    template <std::size_t Count>
    void MarkFieldsChanged(std::byte* base, const std::array<std::int32_t, Count>& offsets) {
        const std::size_t slotAt = static_cast<std::size_t>(base - window_.data()) + slotLead_;
        if (slotAt % layout::FieldSize != 0) [[unlikely]] {
            for (const std::int32_t offset : offsets)
                MarkChangedIf(base + offset, true);
            return;
        }
        for (const std::int32_t offset : offsets) {
            if (offset % layout::FieldSize != 0) [[unlikely]]
                markUnalignedIf(base + offset, true);
            else
                slotFlags_[(slotAt + static_cast<std::size_t>(offset)) / layout::FieldSize] =
                    generation_;
        }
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
    // A change made anyway is refused when it would reach the file, and nothing is written.
    void requireWritable() const;

    // Bytes in the file, counting writes not yet flushed.
    std::int64_t length();
    void close();
    const std::filesystem::path& path() const { return path_; }

private:
    std::byte* fieldAt(std::int32_t position) {
        const auto inWindow = static_cast<std::uint64_t>(std::int64_t{position} - 1 - windowStart_);
        // A window never starts below offset 0, so this also refuses positions below 1.
        if (inWindow < blockSize_ && epoch_ == detail::writeEpoch.load(std::memory_order_relaxed))
            return window_.data() + inWindow;
        return fieldAtSlow(position);
    }
    std::byte* fieldAtSlow(std::int32_t position);
    bool dirty() const { return dirtyEnd_ > dirtyBegin_; }
    void clearDirty() {
        dirtyBegin_ = window_.size();
        dirtyEnd_ = 0;
    }
    void refreshAfterForeignWrite();
    void loadWindow(std::int64_t start);
    void flush();

    // The dirty range as the file holds it now, with this handle's changes on top.
    std::span<const std::byte> mergeWithFile(std::int64_t begin);

    void markUnalignedIf(std::byte* field, bool changed);
    bool changedAt(std::size_t at) const;
    void forgetChanges();

    // Far below any offset, so that the next access loads a window.
    static constexpr std::int64_t NoWindow = std::numeric_limits<std::int64_t>::min() / 2;

    std::filesystem::path path_;
    NativeFile file_;
    FileOptions options_;
    std::uint64_t blockSize_;
    // blockSize_ + 3 spare bytes, so a field that starts in the block always fits.
    std::vector<std::byte> window_;
    // Which bytes of the window this handle changed: only those are written over bytes that
    // another handle may have written since the window was read. One flag for each 4-byte
    // slot of the file, so that the flags stay in the cache beside the window; a slot is
    // changed when its flag holds the current generation. A write-back starts the next
    // generation, so the flags need clearing only once in 255 write-backs. A field that does
    // not lie on a slot (none of the layout's do) is flagged byte by byte instead.
    std::vector<std::uint8_t> slotFlags_;
    std::vector<std::uint8_t> unalignedFlags_;
    std::size_t slotLead_ = 0;
    std::uint8_t generation_ = 1;
    bool anyUnaligned_ = false;
    std::vector<std::byte> merged_;
    std::int64_t windowStart_;
    std::int64_t fileSize_;
    std::uint64_t epoch_;
    std::size_t dirtyBegin_ = 0;
    std::size_t dirtyEnd_ = 0;
    bool closed_ = false;
};

} // namespace quillet
