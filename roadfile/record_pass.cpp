// A pass over many records: a block read, worked and written back at a time.

#include "road_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace quillet {

namespace {

constexpr std::int64_t Page = 4096;

// Memory that starts at a page, where the system copies into fastest. Aligned by hand, since the
// aligned forms of new need C runtime functions that not every Windows Quillet runs on has.
class PageAlignedBytes {
public:
    explicit PageAlignedBytes(std::int64_t size)
        : memory_(new std::byte[static_cast<std::size_t>(size + Page - 1)]) {}
    std::byte* data() const {
        const auto address =
            static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(memory_.get()));
        return memory_.get() + (Page - address % Page) % Page;
    }

private:
    std::unique_ptr<std::byte[]> memory_;
};

} // namespace

void RoadFile::passRecords(std::int32_t position, std::int32_t recordSize, std::int32_t count,
                           const RecordWork& work,
                           const std::function<void(std::int32_t)>& finished) {
    if (count <= 0 || recordSize <= 0)
        return;
    // Blocks lie between two multiples of the block size, so that every write but the first
    // starts where the system's pages do. A record cut by a block's edge is read and worked
    // in both blocks, and each writes only its own part of it.
    const auto blockSize = static_cast<std::int64_t>(blockSize_);
    const std::int64_t first = std::int64_t{position} - 1;
    const std::int64_t end = first + std::int64_t{count} * recordSize;
    const PageAlignedBytes buffer(std::min(end - first, blockSize + 2 * std::int64_t{recordSize}));
    for (std::int64_t start = first; start < end;) {
        const std::int64_t stop = std::min(end, (start / blockSize + 1) * blockSize);
        // The block's records, whole.
        const std::int64_t readStart = first + (start - first) / recordSize * recordSize;
        const std::int64_t readEnd =
            std::min(end, first + (stop - first + recordSize - 1) / recordSize * recordSize);
        std::byte* const records = buffer.data();
        const auto readSize = static_cast<std::size_t>(readEnd - readStart);
        // Every byte the file held at the open must come back.
        readAt(readStart, {records, readSize}, std::min(readEnd, knownLength_) - readStart);

        std::span<const std::byte> changed = work(readStart, {records, readSize});
        // Never past the file's end: that would grow the file.
        if (rewriteEveryBlock_ && readStart < knownLength_)
            changed = {records,
                       std::min(readSize, static_cast<std::size_t>(knownLength_ - readStart))};
        // From the first change to the last, within the block: what lies between goes back as
        // it was.
        const std::int64_t changedAt = readStart + (changed.data() - records);
        const std::int64_t changedStart = std::max(start, changedAt);
        const std::int64_t changedEnd =
            std::min(stop, changedAt + static_cast<std::int64_t>(changed.size()));
        if (!changed.empty() && changedStart < changedEnd) {
            requireWritable();
            writeAt(changedStart, {records + (changedStart - readStart),
                                   static_cast<std::size_t>(changedEnd - changedStart)});
        }
        doneEnd_ = stop;
        finished(static_cast<std::int32_t>((stop - first) / recordSize));
        start = stop;
    }
}

} // namespace quillet
