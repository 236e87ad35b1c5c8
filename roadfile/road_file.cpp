#include "road_file.h"
#include "road_error.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace quillet {

namespace {

constexpr std::int64_t PageSize = 4096;

using detail::SharedBlock;

// The blocks of the files open in this process, by the files' identity: every handle on one
// file finds the same block, whatever path it was opened by.
std::mutex registryLock;
std::map<FileIdentity, std::weak_ptr<SharedBlock>>& registry() {
    static std::map<FileIdentity, std::weak_ptr<SharedBlock>> blocks;
    return blocks;
}

std::shared_ptr<SharedBlock> blockFor(const NativeFile& file, const FileOptions& options) {
    const std::lock_guard lock(registryLock);
    std::weak_ptr<SharedBlock>& entry = registry()[file.identity()];
    if (std::shared_ptr<SharedBlock> existing = entry.lock())
        return existing;
    const std::int64_t fileSize = file.size();
    // A small file needs no more than itself; no block is smaller than a record.
    const auto whole = static_cast<std::uint64_t>(
        (std::max<std::int64_t>(fileSize, 1) + PageSize - 1) / PageSize * PageSize);
    const std::uint64_t capacity = std::max<std::uint64_t>(
        std::min<std::uint64_t>(options.blockSize, whole), layout::PrimaryRecordSize);
    auto* block = new SharedBlock(file.identity(), capacity, fileSize);
    std::shared_ptr<SharedBlock> shared(block, [](SharedBlock* gone) {
        const std::lock_guard released(registryLock);
        const auto found = registry().find(gone->identity);
        if (found != registry().end() && found->second.expired())
            registry().erase(found);
        delete gone;
    });
    entry = shared;
    return shared;
}

} // namespace

std::filesystem::path roadFilePath(const std::filesystem::path& folder) {
#ifdef _WIN32
    return std::filesystem::path(folder.native() + L"\\" +
                                 std::filesystem::path(RoadFileName).native());
#else
    return std::filesystem::path(folder.native() + "/" + RoadFileName);
#endif
}

RoadFile::RoadFile(const RoadLocation& location)
    : path_(roadFilePath(location.folder)), file_(path_, location.options.storage),
      block_(blockFor(file_, location.options)) {
}

RoadFile::~RoadFile() {
    if (closed_)
        return;
    try {
        if (wrote_ && block_->dirty())
            flush(file_);
    } catch (const RoadError&) {
        // Already on the way out of a failure that the caller reports.
    }
}

std::int64_t RoadFile::length() const {
    const SharedBlock& block = *block_;
    if (!block.dirty())
        return block.fileSize;
    return std::max(block.fileSize, block.start + static_cast<std::int64_t>(block.dirtyEnd));
}

void RoadFile::requireWritable() const {
    if (!file_.writable())
        throw *file_.writeRefusal();
}

void RoadFile::close() {
    if (closed_)
        return;
    closed_ = true;
    // Whatever another handle changed in the block goes along: it is the same file.
    if (wrote_ && block_->dirty())
        flush(file_);
    wrote_ = false;
    block_.reset();
    if (const std::error_code error = file_.close())
        throw RoadError(ErrorKind::FileAccess, "Quillet could not close " + displayPath(path_) +
                                                   ": " + describe(error) + ".");
}

std::byte* RoadFile::fieldAtSlow(std::int32_t position) {
    if (position < layout::FirstPosition)
        throw RoadError(ErrorKind::BadPosition,
                        "Quillet was asked for position " + std::to_string(position) + " of " +
                            displayPath(path_) + ", which lies before the start of the file.");
    const std::int64_t offset = std::int64_t{position} - 1;
    moveBlock(offset - offset % static_cast<std::int64_t>(block_->capacity));
    return block_->bytes.data() + (offset - block_->start);
}

std::span<const std::byte> RoadFile::records(std::int32_t position, std::int32_t recordSize,
                                             std::int32_t count) {
    SharedBlock& block = *block_;
    if (count <= 0 || recordSize <= 0 || static_cast<std::uint64_t>(recordSize) > block.capacity)
        return {};
    const std::byte* first = fieldAt(position);
    const std::int64_t offset = std::int64_t{position} - 1;
    auto room = static_cast<std::int64_t>(block.bytes.size()) - (offset - block.start);
    if (room < recordSize) {
        // Start the block at the page that holds the record, so that a whole block of records
        // fits in it and transfers stay page-aligned (the kernel copies whole pages faster);
        // at the record itself when the block is too small for that.
        const std::int64_t pageStart = offset - offset % PageSize;
        moveBlock(static_cast<std::int64_t>(block.capacity) - (offset - pageStart) >= recordSize
                      ? pageStart
                      : offset);
        first = block.bytes.data() + (offset - block.start);
        room = static_cast<std::int64_t>(block.bytes.size()) - (offset - block.start);
    }
    const std::int64_t records = std::min<std::int64_t>(count, room / recordSize);
    return {first, static_cast<std::size_t>(records * recordSize)};
}

void RoadFile::moveBlock(std::int64_t start) {
    SharedBlock& block = *block_;
    if (block.dirty())
        flush(*block.writer);
    block.start = SharedBlock::Nowhere;
    std::size_t got = 0;
    // Past the end there is nothing to read: skip the system call.
    if (start < block.fileSize) {
        if (const std::error_code error = file_.readAt(start, block.bytes, got))
            throw RoadError(ErrorKind::FileAccess,
                            "Quillet could not read " + displayPath(path_) + " at byte " +
                                std::to_string(start) + ": " + describe(error) + ".",
                            block.writtenEnd);
    }
    std::fill(block.bytes.begin() + static_cast<std::ptrdiff_t>(got), block.bytes.end(),
              std::byte{0});
    block.start = start;
}

void RoadFile::flush(NativeFile& through) {
    SharedBlock& block = *block_;
    const std::int64_t begin = block.start + static_cast<std::int64_t>(block.dirtyBegin);
    const std::span<const std::byte> data(block.bytes.data() + block.dirtyBegin,
                                          block.dirtyEnd - block.dirtyBegin);
    // Never retried: a failed write is reported once.
    block.clearDirty();
    std::size_t written = 0;
    const std::error_code error = through.writeAt(begin, data, written);
    if (written > 0)
        block.fileSize = std::max(block.fileSize, begin + static_cast<std::int64_t>(written));
    block.writtenEnd = begin + static_cast<std::int64_t>(written);
    if (error) {
        // The block holds bytes that the file does not: every handle reads the file again.
        block.start = SharedBlock::Nowhere;
        throw RoadError(ErrorKind::FileAccess,
                        "Quillet could not write to " + displayPath(path_) + " at byte " +
                            std::to_string(begin + static_cast<std::int64_t>(written)) + ": " +
                            describe(error) + ".",
                        begin + static_cast<std::int64_t>(written));
    }
}

} // namespace quillet
