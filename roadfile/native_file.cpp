// What a handle does once it is open, the same on every system: through the table of calls.

#include "native_file.h"

namespace quillet {

namespace {
// A call that a signal interrupted is made again; closing is not one of them, since the
// handle is gone whatever close says.
template <typename Call> std::error_code uninterrupted(const Call& call) {
    std::error_code error;
    do
        error = call();
    while (error == std::errc::interrupted);
    return error;
}
} // namespace

NativeFile::~NativeFile() {
    close();
}

std::error_code NativeFile::size(std::int64_t& bytes) const {
    return uninterrupted([&] { return calls_.size(handle_, bytes); });
}

std::error_code NativeFile::readSome(std::int64_t offset, std::span<std::byte> out,
                                     std::size_t& done) const {
    return uninterrupted([&] { return calls_.read(handle_, offset, out, done); });
}

std::error_code NativeFile::writeSome(std::int64_t offset, std::span<const std::byte> data,
                                      std::size_t& done) {
    return uninterrupted([&] { return calls_.write(handle_, offset, data, done); });
}

std::error_code NativeFile::flush() {
    return uninterrupted([&] { return calls_.flush(handle_); });
}

std::error_code NativeFile::close() {
    if (handle_ == NoHandle)
        return {};
    const NativeHandle closing = handle_;
    handle_ = NoHandle;
    return calls_.close(closing);
}

} // namespace quillet
