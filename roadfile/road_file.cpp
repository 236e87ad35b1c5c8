#include "road_file.h"
#include "road_error.h"

#include <algorithm>
#include <limits>

namespace quillet {

namespace {
constexpr std::int64_t PageSize = 4096;
} // namespace

namespace detail {
std::atomic<std::uint64_t> writeEpoch{0};
} // namespace detail

std::filesystem::path roadFilePath(const std::filesystem::path& folder) {
#ifdef _WIN32
    return std::filesystem::path(folder.native() + L"\\road.bin");
#else
    return std::filesystem::path(folder.native() + "/road.bin");
#endif
}

RoadFile::RoadFile(const RoadLocation& location)
    : path_(roadFilePath(location.folder)), file_(path_), options_(location.options),
      blockSize_(std::max<std::size_t>(location.options.blockSize, 1)),
      window_(blockSize_ + layout::FieldSize - 1),
      slotFlags_(window_.size() / layout::FieldSize + 2, 0), unalignedFlags_(window_.size(), 0),
      windowStart_(NoWindow), fileSize_(file_.size()), epoch_(detail::writeEpoch.load()) {
    clearDirty();
}

RoadFile::~RoadFile() {
    if (closed_)
        return;
    try {
        flush();
    } catch (const RoadError&) {
        // Already on the way out of a failure that the caller reports.
    }
}

std::int64_t RoadFile::length() {
    if (epoch_ != detail::writeEpoch.load(std::memory_order_relaxed))
        refreshAfterForeignWrite();
    if (!dirty())
        return fileSize_;
    return std::max(fileSize_, windowStart_ + static_cast<std::int64_t>(dirtyEnd_));
}

void RoadFile::close() {
    if (closed_)
        return;
    flush();
    closed_ = true;
    if (const std::error_code error = file_.close())
        throw RoadError(ErrorKind::FileAccess, "Quillet could not close " + displayPath(path_) +
                                                   ": " + describe(error) + ".");
}

void RoadFile::requireWritable() const {
    if (!file_.writable())
        throw *file_.writeRefusal();
}

std::byte* RoadFile::fieldAtSlow(std::int32_t position) {
    if (position < layout::FirstPosition)
        throw RoadError(ErrorKind::BadPosition,
                        "Quillet was asked for position " + std::to_string(position) + " of " +
                            displayPath(path_) + ", which lies before the start of the file.");
    if (epoch_ != detail::writeEpoch.load(std::memory_order_relaxed))
        refreshAfterForeignWrite();
    const std::int64_t offset = std::int64_t{position} - 1;
    if (static_cast<std::uint64_t>(offset - windowStart_) >= blockSize_) {
        flush();
        loadWindow(offset - offset % static_cast<std::int64_t>(blockSize_));
    }
    return window_.data() + (offset - windowStart_);
}

std::span<std::byte> RoadFile::Records(std::int32_t position, std::int32_t recordSize,
                                       std::int32_t count) {
    if (count <= 0 || recordSize <= 0 || static_cast<std::uint64_t>(recordSize) > blockSize_)
        return {};
    std::byte* first = fieldAt(position);
    const std::int64_t offset = std::int64_t{position} - 1;
    auto room = static_cast<std::int64_t>(window_.size()) - (offset - windowStart_);
    if (room < recordSize) {
        // Start the window at the page that holds the record, so that a whole block of
        // records fits in it and transfers stay page-aligned (the kernel copies whole pages
        // faster); at the record itself when the block is too small for that.
        const std::int64_t pageStart = offset - offset % PageSize;
        const std::int64_t start =
            static_cast<std::int64_t>(blockSize_) - (offset - pageStart) >= recordSize ? pageStart
                                                                                       : offset;
        flush();
        loadWindow(start);
        first = window_.data() + (offset - start);
        room = static_cast<std::int64_t>(window_.size()) - (offset - start);
    }
    const std::int64_t records = std::min<std::int64_t>(count, room / recordSize);
    return {first, static_cast<std::size_t>(records * recordSize)};
}

void RoadFile::markUnalignedIf(std::byte* field, bool changed) {
    if (!changed)
        return;
    const auto at = static_cast<std::size_t>(field - window_.data());
    std::fill_n(unalignedFlags_.begin() + static_cast<std::ptrdiff_t>(at), layout::FieldSize,
                std::uint8_t{1});
    anyUnaligned_ = true;
}

bool RoadFile::changedAt(std::size_t at) const {
    return slotFlags_[(at + slotLead_) / layout::FieldSize] == generation_ ||
           unalignedFlags_[at] != 0;
}

void RoadFile::forgetChanges() {
    if (++generation_ == 0) {
        std::fill(slotFlags_.begin(), slotFlags_.end(), std::uint8_t{0});
        generation_ = 1;
    }
    if (anyUnaligned_) {
        std::fill(unalignedFlags_.begin(), unalignedFlags_.end(), std::uint8_t{0});
        anyUnaligned_ = false;
    }
}

void RoadFile::refreshAfterForeignWrite() {
    flush();
    fileSize_ = file_.size();
    epoch_ = detail::writeEpoch.load();
    windowStart_ = NoWindow;
}

void RoadFile::loadWindow(std::int64_t start) {
    windowStart_ = NoWindow;
    std::size_t got = 0;
    // Past the end there is nothing to read: skip the system call.
    if (start < fileSize_) {
        if (const std::error_code error = file_.readAt(start, window_, got))
            throw RoadError(ErrorKind::FileAccess, "Quillet could not read " + displayPath(path_) +
                                                       " at byte " + std::to_string(start) + ": " +
                                                       describe(error) + ".");
    }
    std::fill(window_.begin() + static_cast<std::ptrdiff_t>(got), window_.end(), std::byte{0});
    windowStart_ = start;
    // Slots lie on the file's 4-byte boundaries, wherever the window starts.
    slotLead_ = static_cast<std::size_t>(start % layout::FieldSize);
    forgetChanges();
}

std::span<const std::byte> RoadFile::mergeWithFile(std::int64_t begin) {
    const std::size_t size = dirtyEnd_ - dirtyBegin_;
    merged_.assign(size, std::byte{0});
    std::size_t got = 0;
    if (const std::error_code error = file_.readAt(begin, merged_, got))
        throw RoadError(ErrorKind::FileAccess, "Quillet could not read " + displayPath(path_) +
                                                   " at byte " + std::to_string(begin) + ": " +
                                                   describe(error) + ".");
    for (std::size_t index = 0; index < size; ++index)
        if (changedAt(dirtyBegin_ + index))
            merged_[index] = window_[dirtyBegin_ + index];
    return merged_;
}

void RoadFile::flush() {
    if (!dirty())
        return;
    if (!file_.writable()) {
        // Opened read-only: the changes made in the window are dropped, and never reach the file.
        forgetChanges();
        clearDirty();
        windowStart_ = NoWindow;
        throw *file_.writeRefusal();
    }
    const std::int64_t begin = windowStart_ + static_cast<std::int64_t>(dirtyBegin_);
    // Another handle may have written inside the dirty range since this window was read;
    // then the unchanged bytes here are stale and must not go back into the file.
    const bool stale = epoch_ != detail::writeEpoch.load();
    const std::span<const std::byte> data =
        stale ? mergeWithFile(begin)
              : std::span<const std::byte>(window_.data() + dirtyBegin_, dirtyEnd_ - dirtyBegin_);
    // Never retried: a failed write is reported once and its bytes are dropped.
    forgetChanges();
    clearDirty();
    if (stale)
        windowStart_ = NoWindow;
    std::size_t written = 0;
    std::error_code error;
    if (options_.writeFault)
        error = options_.writeFault(begin, data.size());
    if (!error)
        error = file_.writeAt(begin, data, written);
    if (written > 0) {
        fileSize_ = std::max(fileSize_, begin + static_cast<std::int64_t>(written));
        const std::uint64_t epoch = ++detail::writeEpoch;
        // A stale window was dropped above and is read again when next needed.
        if (!stale)
            epoch_ = epoch;
    }
    if (error)
        throw RoadError(ErrorKind::FileAccess,
                        "Quillet could not write to " + displayPath(path_) + " at byte " +
                            std::to_string(begin + static_cast<std::int64_t>(written)) + ": " +
                            describe(error) + ".",
                        begin + static_cast<std::int64_t>(written));
}

} // namespace quillet
