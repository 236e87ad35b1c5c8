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
        return {.kind = ErrorKind::MediumReadOnly, .file = file};
    if (error == ETXTBSY)
        return {.kind = ErrorKind::FileInUse, .file = file};
    if (error == EPERM)
        return {.kind = ErrorKind::FileImmutable, .file = file};
    struct stat status {};
    ::fstat(descriptor, &status);
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return {.kind = ErrorKind::FileReadOnly, .file = file};
    return {.kind = ErrorKind::WriteDenied,
            .file = file,
            .owner = userName(status.st_uid),
            .user = userName(::geteuid())};
}
} // namespace

std::string displayPath(const std::filesystem::path& path) {
    return path.string();
}

NativeFile::NativeFile(const std::filesystem::path& file, FileUse use) : path_(file) {
    // O_NONBLOCK keeps a FIFO named road.bin from hanging the open; it is refused below.
    const int access = use == FileUse::Changing ? O_RDWR : O_RDONLY;
    descriptor_ = ::open(file.c_str(), access | O_CLOEXEC | O_NONBLOCK);
    const int writeError = errno;
    writable_ = use == FileUse::Changing && descriptor_ >= 0;
    if (descriptor_ < 0 && use == FileUse::Changing && refusesWriting(writeError)) {
        descriptor_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (descriptor_ >= 0)
            writeRefusal_ = refusalOf(descriptor_, writeError, file);
    }
    if (descriptor_ < 0) {
        if (writeError == ENOENT)
            throw RoadError{.kind = ErrorKind::FileNotFound, .file = file};
        if (writeError == EISDIR)
            throw RoadError{.kind = ErrorKind::IsAFolder, .file = file};
        throw RoadError{.kind = ErrorKind::CannotOpen,
                        .file = file,
                        .cause = {writeError, std::generic_category()}};
    }
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor_);
        descriptor_ = -1;
        throw RoadError{.kind = ErrorKind::NotARegularFile, .file = file};
    }
    ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
    // Passes read the file from start to end: with the system reading further ahead, a flip
    // from a cold cache took 1.09 to 1.14 of its floor, against 1.17 to 1.25.
    ::posix_fadvise(descriptor_, 0, 0, POSIX_FADV_SEQUENTIAL);
    identity_ = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                             static_cast<std::uint64_t>(status.st_ino)};
}

NativeFile::~NativeFile() {
    close();
}

std::int64_t NativeFile::size() const {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0)
        return 0;
    return status.st_size;
}

std::error_code NativeFile::readSome(std::int64_t offset, std::span<std::byte> out,
                                     std::size_t& done) const {
    ssize_t count = 0;
    do
        count = ::pread(descriptor_, out.data(), out.size(), static_cast<off_t>(offset));
    while (count < 0 && errno == EINTR);
    done = count > 0 ? static_cast<std::size_t>(count) : 0;
    return count < 0 ? lastError() : std::error_code{};
}

std::error_code NativeFile::writeSome(std::int64_t offset, std::span<const std::byte> data,
                                      std::size_t& done) {
    ssize_t count = 0;
    do
        count = ::pwrite(descriptor_, data.data(), data.size(), static_cast<off_t>(offset));
    while (count < 0 && errno == EINTR);
    done = count > 0 ? static_cast<std::size_t>(count) : 0;
    return count < 0 ? lastError() : std::error_code{};
}

std::error_code NativeFile::changedUnder(std::int64_t knownLength, Check) const {
    // Nothing keeps another program out here. Named by its path, the file tells its identity
    // and its size in one call, cheap enough before every write.
    struct stat named {};
    if (::stat(path_.c_str(), &named) != 0) {
        // Deleted, or moved away with its folder; anything else the system says as it is.
        if (errno == ENOENT || errno == ENOTDIR)
            return ChangedUnderHandle::Replaced;
        return lastError();
    }
    if (FileIdentity{static_cast<std::uint64_t>(named.st_dev),
                     static_cast<std::uint64_t>(named.st_ino)} != *identity_)
        return ChangedUnderHandle::Replaced;
    if (named.st_size < knownLength)
        return ChangedUnderHandle::Shortened;
    return {};
}

std::error_code NativeFile::close() {
    if (descriptor_ < 0)
        return {};
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    return result == 0 ? std::error_code{} : lastError();
}

} // namespace quillet
