#include "native_file.h"
#include "road_error.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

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
    return entry && entry->pw_name ? entry->pw_name : "user " + std::to_string(user);
}

constexpr const char* NothingChanged = " Nothing was changed.";

// Why the file can be read but not written, in words that say what to do about it.
RoadError refusalOf(int descriptor, int error, const std::string& shown) {
    struct stat status {};
    ::fstat(descriptor, &status);
    const std::string canRead = "Quillet can read " + shown + " but may not change it: ";
    if (error == EROFS)
        return {ErrorKind::MediumReadOnly,
                canRead +
                    "it lies on a disk that is mounted read-only. Copy the game's folder "
                    "to a disk that can be written, or mount this one for writing, then "
                    "try again." +
                    NothingChanged};
    if (error == ETXTBSY)
        return {ErrorKind::FileInUse,
                canRead +
                    "another program is using it, for example the game. Close it, then "
                    "try again." +
                    NothingChanged};
    if (error == EPERM)
        return {ErrorKind::FileReadOnly,
                canRead +
                    "it is marked unchangeable (immutable). Clear the mark with "
                    "\"sudo chattr -i " +
                    shown + "\", then try again." + NothingChanged};
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return {ErrorKind::FileReadOnly,
                canRead +
                    "it is marked read-only (no one may write to it). Allow its owner to "
                    "write to it with \"chmod u+w " +
                    shown + "\", then try again." + NothingChanged};
    const std::string owner = userName(status.st_uid);
    return {ErrorKind::WriteDenied,
            canRead + "it belongs to " + owner + ", and its permissions do not let " +
                userName(::geteuid()) + " change it. Start Quillet as " + owner + ", or have " +
                owner + " allow you to write to it, then try again." + NothingChanged};
}
} // namespace

std::string displayPath(const std::filesystem::path& path) {
    return path.string();
}

NativeFile::NativeFile(const std::filesystem::path& file, FileUse use, StorageFault fault)
    : path_(file), fault_(std::move(fault)) {
    const std::string shown = displayPath(file);
    // O_NONBLOCK keeps a FIFO named road.bin from hanging the open; it is refused below.
    const int access = use == FileUse::Changing ? O_RDWR : O_RDONLY;
    descriptor_ = ::open(file.c_str(), access | O_CLOEXEC | O_NONBLOCK);
    const int writeError = errno;
    writable_ = use == FileUse::Changing && descriptor_ >= 0;
    if (descriptor_ < 0 && use == FileUse::Changing && refusesWriting(writeError)) {
        descriptor_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (descriptor_ >= 0)
            writeRefusal_ = refusalOf(descriptor_, writeError, shown);
    }
    if (descriptor_ < 0) {
        const int error = writeError;
        if (error == ENOENT)
            throw RoadError(ErrorKind::FileNotFound,
                            "Quillet cannot find " + shown +
                                ". Put Quillet in the folder that holds road.bin.");
        if (error == EISDIR)
            throw RoadError(ErrorKind::FileAccess, shown + " is a folder, not a road file.");
        throw RoadError(ErrorKind::FileAccess, "Quillet cannot open " + shown + ": " +
                                                   describe({error, std::generic_category()}) +
                                                   ".");
    }
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor_);
        descriptor_ = -1;
        throw RoadError(ErrorKind::FileAccess,
                        shown + " is not a regular file, so it cannot be a road file.");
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

std::error_code NativeFile::readAt(std::int64_t offset, std::span<std::byte> out,
                                   std::size_t& got) const {
    got = 0;
    if (const std::error_code failed = fault(Transfer::Read, offset, out.size()))
        return failed;
    while (got < out.size()) {
        const ssize_t count = ::pread(descriptor_, out.data() + got, out.size() - got,
                                      static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (count == 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    return {};
}

std::error_code NativeFile::changedUnder(std::int64_t knownLength, Check) const {
    if (const std::error_code failed = fault(Transfer::Check, 0, 0))
        return failed;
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

std::error_code NativeFile::writeAt(std::int64_t offset, std::span<const std::byte> data,
                                    std::size_t& written) {
    written = 0;
    if (const std::error_code failed = fault(Transfer::Write, offset, data.size()))
        return failed;
    while (written < data.size()) {
        const ssize_t count = ::pwrite(descriptor_, data.data() + written, data.size() - written,
                                       static_cast<off_t>(offset) + static_cast<off_t>(written));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (count == 0)
            return std::make_error_code(std::errc::no_space_on_device);
        written += static_cast<std::size_t>(count);
    }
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
