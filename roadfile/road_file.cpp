#include "road_file.h"
#include "native_file.h"
#include "road_error.h"
#include "shared_block.h"

#include <algorithm>
#include <bit>
#include <string>

namespace quillet {

namespace {

std::uint32_t load(const std::byte* bytes) {
    return std::to_integer<std::uint32_t>(bytes[0]) |
           std::to_integer<std::uint32_t>(bytes[1]) << 8 |
           std::to_integer<std::uint32_t>(bytes[2]) << 16 |
           std::to_integer<std::uint32_t>(bytes[3]) << 24;
}

void store(std::byte* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::byte>(value);
    bytes[1] = static_cast<std::byte>(value >> 8);
    bytes[2] = static_cast<std::byte>(value >> 16);
    bytes[3] = static_cast<std::byte>(value >> 24);
}

class ChangedUnderHandleCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "changed under the handle"; }
    std::string message(int change) const override {
        return change == static_cast<int>(ChangedUnderHandle::Shortened)
                   ? "another program made it shorter while Quillet was writing it"
                   : "another program replaced, moved or deleted it while Quillet was writing it";
    }
};

} // namespace

const std::error_category& changedUnderHandleCategory() {
    static const ChangedUnderHandleCategory category;
    return category;
}

std::error_code make_error_code(ChangedUnderHandle change) {
    return {static_cast<int>(change), changedUnderHandleCategory()};
}

RoadError readFailure(const std::filesystem::path& file, std::int64_t offset, std::error_code error,
                      std::int64_t writtenEnd) {
    return RoadError(ErrorKind::FileAccess,
                     "Quillet could not read " + displayPath(file) + " at byte " +
                         std::to_string(offset) + ": " + describe(error) + ".",
                     writtenEnd);
}

RoadError writeFailure(const std::filesystem::path& file, std::error_code error,
                       std::int64_t writtenEnd) {
    if (error.category() == changedUnderHandleCategory())
        return RoadError(ErrorKind::FileChanged,
                         displayPath(file) + " was changed during the run: " + error.message() +
                             ", so Quillet stopped there and wrote nothing more.",
                         writtenEnd);
    return RoadError(ErrorKind::FileAccess,
                     "Quillet could not write to " + displayPath(file) + " at byte " +
                         std::to_string(writtenEnd) + ": " + describe(error) + ".",
                     writtenEnd);
}

std::filesystem::path roadFilePath(const std::filesystem::path& folder) {
#ifdef _WIN32
    return std::filesystem::path(folder.native() + L"\\" +
                                 std::filesystem::path(RoadFileName).native());
#else
    return std::filesystem::path(folder.native() + "/" + RoadFileName);
#endif
}

RoadFile::RoadFile(const RoadLocation& location, FileUse use)
    : path_(roadFilePath(location.folder)),
      file_(std::make_unique<NativeFile>(path_, use, location.options.storage)),
      block_(blockFor(*file_, location.options)) {
}

RoadFile::~RoadFile() {
    if (closed_)
        return;
    try {
        if (wrote_ && block_->dirty())
            flush(*file_);
    } catch (const RoadError&) {
        // Already on the way out of a failure that the caller reports.
    }
}

std::int32_t RoadFile::ReadInt32(std::int32_t position) {
    return static_cast<std::int32_t>(load(fieldAt(position)));
}

float RoadFile::ReadFloat32(std::int32_t position) {
    return std::bit_cast<float>(load(fieldAt(position)));
}

void RoadFile::WriteFloat32(std::int32_t position, float value) {
    std::byte* field = fieldAt(position);
    toChange(std::span<const std::byte>(field, layout::FieldSize));
    store(field, std::bit_cast<std::uint32_t>(value));
}

void RoadFile::toChange(std::span<const std::byte> bytes) {
    requireWritable();
    SharedBlock& block = *block_;
    const auto begin = static_cast<std::size_t>(bytes.data() - block.bytes.data());
    block.dirtyBegin = std::min(block.dirtyBegin, begin);
    block.dirtyEnd = std::max(block.dirtyEnd, begin + bytes.size());
    block.writer = file_.get();
    wrote_ = true;
}

std::int64_t RoadFile::length() const {
    const SharedBlock& block = *block_;
    if (!block.dirty())
        return block.fileSize;
    return std::max(block.fileSize, block.start + static_cast<std::int64_t>(block.dirtyEnd));
}

void RoadFile::requireWritable() const {
    if (file_->writable())
        return;
    if (file_->writeRefusal())
        throw *file_->writeRefusal();
    throw std::logic_error("a change through a handle opened for reading");
}

void RoadFile::close() {
    if (closed_)
        return;
    closed_ = true;
    // Whatever another handle changed in the block goes along: it is the same file.
    if (wrote_ && block_->dirty())
        flush(*file_);
    wrote_ = false;
    block_.reset();
    if (const std::error_code error = file_->close())
        throw RoadError(ErrorKind::FileAccess, "Quillet could not close " + displayPath(path_) +
                                                   ": " + describe(error) + ".");
}

std::byte* RoadFile::fieldAt(std::int32_t position) {
    SharedBlock& block = *block_;
    const auto inBlock = static_cast<std::uint64_t>(std::int64_t{position} - 1 - block.start);
    // A block never starts below offset 0, so this also refuses positions below 1.
    if (inBlock < block.capacity)
        return block.bytes.data() + inBlock;
    if (position < layout::FirstPosition)
        throw RoadError(ErrorKind::BadPosition,
                        "Quillet was asked for position " + std::to_string(position) + " of " +
                            displayPath(path_) + ", which lies before the start of the file.");
    const std::int64_t offset = std::int64_t{position} - 1;
    moveBlock(offset - offset % static_cast<std::int64_t>(block.capacity));
    return block.bytes.data() + (offset - block.start);
}

void RoadFile::moveBlock(std::int64_t start) {
    SharedBlock& block = *block_;
    if (block.dirty())
        flush(*block.writer);
    block.start = SharedBlock::Nowhere;
    std::size_t got = 0;
    // Past the end there is nothing to read: skip the system call.
    if (start < block.fileSize) {
        if (const std::error_code error = file_->readAt(start, block.bytes, got))
            throw readFailure(path_, start, error, block.writtenEnd);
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
    const std::error_code error = through.writeAt(begin, data, written, block.fileSize);
    if (written > 0)
        block.fileSize = std::max(block.fileSize, begin + static_cast<std::int64_t>(written));
    if (error.category() == changedUnderHandleCategory()) {
        // Not the file Quillet read any more: nothing of this block goes into it.
        block.start = SharedBlock::Nowhere;
        throw writeFailure(path_, error, block.writtenEnd);
    }
    block.writtenEnd = begin + static_cast<std::int64_t>(written);
    if (error) {
        // The block holds bytes that the file does not: every handle reads the file again.
        block.start = SharedBlock::Nowhere;
        throw writeFailure(path_, error, block.writtenEnd);
    }
}

} // namespace quillet
