/*
 * Gives positioned 4-byte reads and writes on the road file through a NativeFile, turning 1-based
 * positions into 0-based offsets and system errors into RoadError. Reads loop over partial system
 * reads and zero-fill whatever lies past the end. Writes first check that the file was not
 * shortened or replaced, then loop over partial writes and advance knownLength_, doneEnd_ and
 * unflushed_. flush and close use unflushed_ to skip system flushes when nothing was written, and
 * every error carries doneEnd_ to say how far the work got.
 */
#include "road_file.h"
#include "native_file.h"
#include "road_error.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace quillet {

namespace {

// Little-endian whatever the processor's order: bytes 04 03 02 01 give 0x01020304.
std::uint32_t load(const std::byte* bytes) {
    return std::to_integer<std::uint32_t>(bytes[0]) |
           std::to_integer<std::uint32_t>(bytes[1]) << 8 |
           std::to_integer<std::uint32_t>(bytes[2]) << 16 |
           std::to_integer<std::uint32_t>(bytes[3]) << 24;
}

// The inverse of load: 0x01020304 goes out as 04 03 02 01.
void store(std::byte* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::byte>(value);
    bytes[1] = static_cast<std::byte>(value >> 8);
    bytes[2] = static_cast<std::byte>(value >> 16);
    bytes[3] = static_cast<std::byte>(value >> 24);
}

} // namespace

// Plain string concatenation rather than operator/, so nothing is inserted or dropped. On Windows
// the name goes through a path first because the native string there is wide.
std::filesystem::path roadFilePath(const std::filesystem::path& folder) {
#ifdef _WIN32
    return std::filesystem::path(folder.native() + L"\\" +
                                 std::filesystem::path(RoadFileName).native());
#else
    return std::filesystem::path(folder.native() + "/" + RoadFileName);
#endif
}

// path_ is declared before file_, so it is built first and NativeFile can open it. A block size of
// 0 becomes 1.
RoadFile::RoadFile(const RoadLocation& location, FileUse use)
    : path_(roadFilePath(location.folder)),
      file_(std::make_unique<NativeFile>(path_, use, location.options.calls)), use_(use),
      blockSize_(std::max<std::size_t>(location.options.blockSize, 1)),
      rewriteEveryBlock_(location.options.rewriteEveryBlock) {
    // The length at the open is the floor that later checks for a shortened file compare against.
    knownLength_ = length();
}

RoadFile::~RoadFile() = default;

std::int32_t RoadFile::ReadInt32(std::int32_t position) {
    std::byte field[layout::FieldSize];
    // With mustGet 0, a read past the end gives zeros, never FileChanged.
    readAt(offsetOf(position), field, 0);
    return static_cast<std::int32_t>(load(field));
}

float RoadFile::ReadFloat32(std::int32_t position) {
    // Reinterprets the same four bytes; no numeric conversion happens.
    return std::bit_cast<float>(ReadInt32(position));
}

void RoadFile::WriteFloat32(std::int32_t position, float value) {
    // The position is checked before writability, so a position below 1 raises logic_error even on
    // a read-only handle.
    const std::int64_t offset = offsetOf(position);
    requireWritable();
    std::byte field[layout::FieldSize];
    store(field, std::bit_cast<std::uint32_t>(value));
    writeAt(offset, field);
}

std::int64_t RoadFile::offsetOf(std::int32_t position) const {
    // Every position the operations compute is checked to lie in the file's range first.
    if (position < layout::FirstPosition)
        throw std::logic_error("a position before the start of the file");
    // For example, position 321 is offset 320.
    return std::int64_t{position} - 1;
}

void RoadFile::readAt(std::int64_t offset, std::span<std::byte> out, std::int64_t mustGet) {
    std::size_t got = 0;
    std::error_code error;
    // count starts at 1 only to enter the loop. A read that moves 0 bytes is the end of the file
    // and ends the loop.
    for (std::size_t count = 1; !error && count > 0 && got < out.size(); got += count)
        error = file_->readSome(offset + static_cast<std::int64_t>(got), out.subspan(got), count);
    if (error)
        throw failure(errors::ReadFailed{error, offset});
    if (static_cast<std::int64_t>(got) < mustGet)
        throw failure(errors::FileChanged{ChangedUnderHandle::Shortened});
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), std::byte{0});
}

void RoadFile::writeAt(std::int64_t offset, std::span<const std::byte> data) {
    // Checked before any byte goes out, so a shortened or replaced file receives nothing.
    requireUnchanged(false);
    std::size_t written = 0;
    std::error_code error;
    for (std::size_t count = 0; !error && written < data.size(); written += count) {
        error = file_->writeSome(offset + static_cast<std::int64_t>(written), data.subspan(written),
                                 count);
        // A write that moves nothing would loop for ever, so it is taken as a full disk.
        if (!error && count == 0)
            error = std::make_error_code(std::errc::no_space_on_device);
    }
    const std::int64_t end = offset + static_cast<std::int64_t>(written);
    // A write after the pass, such as the speed probe's, leaves the pass's end where it is.
    if (written > 0)
        doneEnd_ = std::max(doneEnd_, end);
    unflushed_ = unflushed_ || written > 0;
    // Where this handle extended the file, the new end becomes the floor for the next check.
    knownLength_ = std::max(knownLength_, end);
    // The bookkeeping above runs first, so a partial write is still counted and later flushed.
    if (error)
        throw failure(errors::WriteFailed{error, end});
}

void RoadFile::requireUnchanged(bool wholeCheck) const {
    const NativeFile::Look look = file_->changedUnder(
        knownLength_, wholeCheck ? NativeFile::Check::Whole : NativeFile::Check::BeforeWrite);
    // The look holds a change, an error, or neither; neither means the file is unchanged.
    if (const auto* change = std::get_if<ChangedUnderHandle>(&look))
        throw failure(errors::FileChanged{*change});
    if (const auto* error = std::get_if<std::error_code>(&look))
        throw failure(errors::CheckFailed{*error});
}

RoadError RoadFile::failure(ErrorFacts facts) const {
    return {path_, std::move(facts), doneEnd_};
}

std::int64_t RoadFile::length() const {
    std::int64_t bytes = 0;
    if (const std::error_code error = file_->size(bytes))
        throw failure(errors::SizeFailed{error});
    return bytes;
}

void RoadFile::flush() {
    if (!unflushed_)
        return;
    // unflushed_ stays set when this throws, so the next flush tries again.
    if (const std::error_code error = file_->flush())
        throw failure(errors::FlushFailed{error});
    unflushed_ = false;
}

void RoadFile::requireWritable() const {
    if (file_->writable())
        return;
    // A refusal kept at the open explains a read-only fallback. Without one, the handle was opened
    // for reading, which is a caller's mistake.
    if (file_->writeRefusal())
        throw *file_->writeRefusal();
    throw std::logic_error("a change through a handle opened for reading");
}

void RoadFile::close() {
    if (closed_)
        return;
    // Set first, so a second call returns at once, even when this one threw.
    closed_ = true;
    // Only a changing handle checks the whole file; a reading one just flushes and closes.
    if (use_ == FileUse::Changing)
        requireUnchanged(true);
    flush();
    if (const std::error_code error = file_->close())
        throw failure(errors::CloseFailed{error});
}

} // namespace quillet
