#pragma once

// The block of a file that every handle on it in this process shares: the file layer's own
// machinery, behind RoadFile.

#include "native_file.h"
#include "road_error.h"
#include "road_file.h"
#include "road_layout.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace quillet {

// Bytes that start at a page boundary. The kernel copies a file into such a buffer at full
// speed; into one 8 to 24 bytes past a boundary, where the allocator puts a large vector,
// some processors copy at half that or less. Their memory goes to the next bytes made once
// they are gone: memory new to the process takes a page fault for each page on first use, a
// fifth of a walk over 1,000,000 records on a machine where faults cost much.
class PageAlignedBytes {
public:
    static constexpr std::size_t Alignment = 4096;
    explicit PageAlignedBytes(std::size_t size);
    ~PageAlignedBytes();
    PageAlignedBytes(const PageAlignedBytes&) = delete;
    PageAlignedBytes& operator=(const PageAlignedBytes&) = delete;

    std::byte* data() const { return bytes_; }
    std::size_t size() const { return size_; }
    std::byte* begin() const { return data(); }
    std::byte* end() const { return data() + size_; }

private:
    // Over-allocated and aligned by hand: the aligned forms of new need C runtime functions
    // that not every Windows Quillet runs on is sure to have.
    struct Release {
        void operator()(std::byte* memory) const;
    };
    struct Storage {
        std::unique_ptr<std::byte, Release> memory;
        std::size_t size = 0;
    };
    static Storage allocate(std::size_t size);
    static Storage take(std::size_t size);
    static void giveBack(Storage storage);
    static std::vector<Storage>& spares();

    Storage storage_;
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

// The failures of a transfer, as the user reads them: a read at `offset`; a write, refused as
// ChangedUnderHandle or failed after the file's changes reached `writtenEnd`.
RoadError readFailure(const std::filesystem::path& file, std::int64_t offset, std::error_code error,
                      std::int64_t writtenEnd);
RoadError writeFailure(const std::filesystem::path& file, std::error_code error,
                       std::int64_t writtenEnd);

// The block of the file `file` is open on, made for it if no handle in this process has one.
std::shared_ptr<SharedBlock> blockFor(const NativeFile& file, const FileOptions& options);

} // namespace quillet
