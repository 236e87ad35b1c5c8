#include "native_file.h"
#include "road_error.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {
std::error_code lastError() {
    return {errno, std::generic_category()};
}

FileIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::error_code transferred(ssize_t count, std::size_t& done) {
    done = count > 0 ? static_cast<std::size_t>(count) : 0;
    return count < 0 ? lastError() : std::error_code{};
}

const SystemCalls PosixCalls = {
    .read =
        [](NativeHandle file, std::int64_t offset, std::span<std::byte> out, std::size_t& done) {
            return transferred(::pread(file, out.data(), out.size(), static_cast<off_t>(offset)),
                               done);
        },
    .write =
        [](NativeHandle file, std::int64_t offset, std::span<const std::byte> data,
           std::size_t& done) {
            return transferred(::pwrite(file, data.data(), data.size(), static_cast<off_t>(offset)),
                               done);
        },
    .size =
        [](NativeHandle file, std::int64_t& size) {
            struct stat status {};
            if (::fstat(file, &status) != 0)
                return lastError();
            size = status.st_size;
            return std::error_code{};
        },
    .lookUp =
        [](const std::filesystem::path& path, NamedFile& named) {
            struct stat status {};
            if (::stat(path.c_str(), &status) != 0)
                return lastError();
            named = {identityOf(status), status.st_size};
            return std::error_code{};
        },
    // The file's data and its length; its times can wait.
    .flush =
        [](NativeHandle file) { return ::fdatasync(file) == 0 ? std::error_code{} : lastError(); },
    .close = [](NativeHandle file) { return ::close(file) == 0 ? std::error_code{} : lastError(); },
};

bool refusesWriting(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

std::string userName(uid_t user) {
    const passwd* entry = ::getpwuid(user);
    return entry && entry->pw_name ? entry->pw_name : std::to_string(user);
}

// Why the file can be read but not written.
RoadError refusalOf(int descriptor, int error, const std::filesystem::path& file) {
    if (error == EROFS)
        return {file, errors::MediumReadOnly{}};
    if (error == ETXTBSY)
        return {file, errors::FileInUse{}};
    if (error == EPERM)
        return {file, errors::FileImmutable{}};
    struct stat status {};
    ::fstat(descriptor, &status);
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return {file, errors::FileReadOnly{}};
    return {file, errors::WriteDenied{userName(status.st_uid), userName(::geteuid())}};
}
} // namespace

const SystemCalls& platformCalls() {
    return PosixCalls;
}

std::string displayPath(const std::filesystem::path& path) {
    return path.string();
}

NativeFile::NativeFile(const std::filesystem::path& file, FileUse use, SystemCalls calls)
    : calls_(std::move(calls)), path_(file) {
    // O_NONBLOCK keeps a FIFO named road.bin from hanging the open; it is refused below.
    const int access = use == FileUse::Changing ? O_RDWR : O_RDONLY;
    handle_ = ::open(file.c_str(), access | O_CLOEXEC | O_NONBLOCK);
    const int writeError = errno;
    writable_ = use == FileUse::Changing && handle_ >= 0;
    if (handle_ < 0 && use == FileUse::Changing && refusesWriting(writeError)) {
        handle_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (handle_ >= 0)
            writeRefusal_ = refusalOf(handle_, writeError, file);
    }
    if (handle_ < 0) {
        handle_ = NoHandle;
        if (writeError == ENOENT)
            throw RoadError{file, errors::FileNotFound{}};
        if (writeError == EISDIR)
            throw RoadError{file, errors::IsAFolder{}};
        throw RoadError{file, errors::CannotOpen{{writeError, std::generic_category()}}};
    }
    struct stat status {};
    if (::fstat(handle_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle_);
        handle_ = NoHandle;
        throw RoadError{file, errors::NotARegularFile{}};
    }
    ::fcntl(handle_, F_SETFL, ::fcntl(handle_, F_GETFL) & ~O_NONBLOCK);
    // Passes read the file from start to end: the system then reads further ahead, which
    // a pass from a cold cache waits for less.
    ::posix_fadvise(handle_, 0, 0, POSIX_FADV_SEQUENTIAL);
    identity_ = identityOf(status);
}

NativeFile::Look NativeFile::changedUnder(std::int64_t knownLength, Check) const {
    // Nothing keeps another program out here. Named by its path, the file tells its identity
    // and its size in one call, cheap enough before every write.
    NamedFile named;
    if (const std::error_code error = calls_.lookUp(path_, named)) {
        // Deleted, or moved away with its folder; anything else the system says as it is.
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
            return ChangedUnderHandle::Replaced;
        return error;
    }
    if (named.identity != *identity_)
        return ChangedUnderHandle::Replaced;
    if (named.size < knownLength)
        return ChangedUnderHandle::Shortened;
    return {};
}

} // namespace quillet
