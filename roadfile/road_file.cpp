#include "road_file.h"
#include "native_file.h"
#include "road_error.h"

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
                   ? "another program made it shorter while Quillet was working on it"
                   : "another program replaced, moved or deleted it while Quillet was working "
                     "on it";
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
      file_(std::make_unique<NativeFile>(path_, use, location.options.storage)), use_(use),
      blockSize_(std::max<std::size_t>(location.options.blockSize, 1)),
      knownLength_(file_->size()) {
}

RoadFile::~RoadFile() = default;

std::int32_t RoadFile::ReadInt32(std::int32_t position) {
    std::byte field[layout::FieldSize];
    readAt(offsetOf(position), field, 0);
    return static_cast<std::int32_t>(load(field));
}

float RoadFile::ReadFloat32(std::int32_t position) {
    std::byte field[layout::FieldSize];
    readAt(offsetOf(position), field, 0);
    return std::bit_cast<float>(load(field));
}

void RoadFile::WriteFloat32(std::int32_t position, float value) {
    const std::int64_t offset = offsetOf(position);
    requireWritable();
    std::byte field[layout::FieldSize];
    store(field, std::bit_cast<std::uint32_t>(value));
    writeAt(offset, field);
    doneEnd_ = offset + layout::FieldSize;
}

std::int64_t RoadFile::offsetOf(std::int32_t position) const {
    if (position < layout::FirstPosition)
        throw RoadError(ErrorKind::BadPosition,
                        "Quillet was asked for position " + std::to_string(position) + " of " +
                            displayPath(path_) + ", which lies before the start of the file.");
    return std::int64_t{position} - 1;
}

void RoadFile::readAt(std::int64_t offset, std::span<std::byte> out, std::int64_t mustGet) {
    std::size_t got = 0;
    if (const std::error_code error = file_->readAt(offset, out, got))
        throw RoadError(ErrorKind::FileAccess,
                        "Quillet could not read " + displayPath(path_) + " at byte " +
                            std::to_string(offset) + ": " + describe(error) + ".",
                        doneEnd_);
    if (static_cast<std::int64_t>(got) < mustGet)
        raiseChange(ChangedUnderHandle::Shortened);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), std::byte{0});
}

void RoadFile::writeAt(std::int64_t offset, std::span<const std::byte> data) {
    requireUnchanged(false);
    std::size_t written = 0;
    const std::error_code error = file_->writeAt(offset, data, written);
    if (written > 0)
        doneEnd_ = offset + static_cast<std::int64_t>(written);
    knownLength_ = std::max(knownLength_, offset + static_cast<std::int64_t>(written));
    if (error)
        throw RoadError(ErrorKind::FileAccess,
                        "Quillet could not write to " + displayPath(path_) + " at byte " +
                            std::to_string(offset + static_cast<std::int64_t>(written)) + ": " +
                            describe(error) + ".",
                        doneEnd_);
}

void RoadFile::requireUnchanged(bool wholeCheck) const {
    if (const std::error_code change = file_->changedUnder(
            knownLength_, wholeCheck ? NativeFile::Check::Whole : NativeFile::Check::BeforeWrite))
        raiseChange(change);
}

void RoadFile::raiseChange(std::error_code change) const {
    if (change.category() != changedUnderHandleCategory())
        throw RoadError(ErrorKind::FileAccess,
                        "Quillet could not check that " + displayPath(path_) +
                            " is still the file it opened: " + describe(change) + ".",
                        doneEnd_);
    throw RoadError(ErrorKind::FileChanged,
                    displayPath(path_) + " was changed during the run: " + change.message() +
                        ", so Quillet stopped there and wrote nothing more.",
                    doneEnd_);
}

std::int64_t RoadFile::length() const {
    return file_->size();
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
    if (use_ == FileUse::Changing)
        requireUnchanged(true);
    if (const std::error_code error = file_->close())
        throw RoadError(ErrorKind::FileAccess,
                        "Quillet could not close " + displayPath(path_) + ": " + describe(error) +
                            ".",
                        doneEnd_);
}

} // namespace quillet
