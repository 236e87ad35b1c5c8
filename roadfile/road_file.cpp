#include "road_file.h"
#include "road_error.h"

#include <algorithm>
#include <limits>

namespace quillet {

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
      // Far below any offset, so the first access loads a window.
      windowStart_(std::numeric_limits<std::int64_t>::min() / 2), fileSize_(file_.size()),
      epoch_(detail::writeEpoch.load()) {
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

void RoadFile::refreshAfterForeignWrite() {
    flush();
    fileSize_ = file_.size();
    epoch_ = detail::writeEpoch.load();
    windowStart_ = std::numeric_limits<std::int64_t>::min() / 2;
}

void RoadFile::loadWindow(std::int64_t start) {
    windowStart_ = std::numeric_limits<std::int64_t>::min() / 2;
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
}

void RoadFile::flush() {
    if (!dirty())
        return;
    const std::int64_t begin = windowStart_ + static_cast<std::int64_t>(dirtyBegin_);
    const std::span<const std::byte> data(window_.data() + dirtyBegin_, dirtyEnd_ - dirtyBegin_);
    // Never retried: a failed write is reported once and its bytes are dropped.
    clearDirty();
    std::size_t written = 0;
    std::error_code error;
    if (options_.writeFault)
        error = options_.writeFault(begin, data.size());
    if (!error)
        error = file_.writeAt(begin, data, written);
    if (written > 0) {
        fileSize_ = std::max(fileSize_, begin + static_cast<std::int64_t>(written));
        epoch_ = ++detail::writeEpoch;
    }
    if (error)
        throw RoadError(ErrorKind::FileAccess,
                        "Quillet could not write to " + displayPath(path_) + " at byte " +
                            std::to_string(begin + static_cast<std::int64_t>(written)) + ": " +
                            describe(error) + ".",
                        begin + static_cast<std::int64_t>(written));
}

} // namespace quillet
