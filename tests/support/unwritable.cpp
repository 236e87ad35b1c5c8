/*
 * Makes the road file in a folder refuse writes in one of several ways, and undoes it. The
 * constructor writes the image and applies the refusal through refuse. If the process can still
 * open the file for writing, the refusal is lifted and whyNot_ says so, so active_ tells whether
 * the refusal holds. On Windows only the two held-open kinds are made. On Linux every kind but
 * NoWriteBits needs root, and the held-open kinds are never made. lift undoes the refusal once,
 * and the destructor lifts it and unmounts any tmpfs it mounted.
 */
#include "unwritable.h"
#include "road_file.h"

#include <fstream>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/fsuid.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace quillet::testing {

namespace {
#ifndef _WIN32
constexpr uid_t Nobody = 65534;

// Writes the flags back with only the immutable bit changed, so other flags survive. Returns false
// if the open or either ioctl fails, and the descriptor is closed in every case.
bool setImmutable(const std::filesystem::path& file, bool on) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return done;
}

// Root passes every permission check: file access is checked as another user instead, for
// this thread only, which also drops root's power over permissions.
void actAs(uid_t user) {
    ::setfsgid(user);
    ::setfsuid(user);
}
#endif

// Checks the refusal from outside the code under test: a successful read-write open means the file
// was not made unwritable for this process.
bool writableHere(const std::filesystem::path& file) {
    return std::fstream(file, std::ios::in | std::ios::out | std::ios::binary).is_open();
}
} // namespace

RefusedWrites::RefusedWrites(Refusal how, const std::filesystem::path& folder, const Bytes& bytes)
    : how_(how), folder_(folder), file_(roadFilePath(folder)) {
    active_ = refuse(bytes);
    // lift runs while active_ is still true, so whatever refuse set is undone before the reason is
    // recorded.
    if (active_ && writableHere(file_)) {
        lift();
        whyNot_ = "this process can still write to the file";
    }
}

RefusedWrites::~RefusedWrites() {
    // Lifts before unmounting, so the remount and the restored permissions act on the mount that
    // still exists.
    lift();
#ifndef _WIN32
    if (mounted_)
        ::umount(folder_.c_str());
#endif
}

bool RefusedWrites::refuse(const Bytes& bytes) {
    namespace fs = std::filesystem;
#ifdef _WIN32
    // Written before holding it, because CreateFileW uses OPEN_EXISTING.
    writeBytes(file_, bytes);
    if (how_ != Refusal::HeldOpen && how_ != Refusal::HeldOpenForWriting) {
        whyNot_ = "not made under Windows here";
        return false;
    }
    // As the game holds it: read and written, shared for reading only, or shared for anything
    // as a program that means to let others write beside it.
    const DWORD sharing = how_ == Refusal::HeldOpen
                              ? FILE_SHARE_READ
                              : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    held_ = ::CreateFileW(file_.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Reset to nullptr so lift sees nothing to close.
    if (held_ == INVALID_HANDLE_VALUE) {
        held_ = nullptr;
        whyNot_ = "cannot hold the file open";
        return false;
    }
    return true;
#else
    const bool root = ::geteuid() == 0;
    switch (how_) {
    case Refusal::Immutable:
        writeBytes(file_, bytes);
        // Both root and a filesystem that supports the immutable flag are needed; otherwise the
        // case cannot be made.
        if (!root || !setImmutable(file_, true)) {
            whyNot_ = "marking a file immutable needs root and a filesystem that has the mark";
            return false;
        }
        return true;
    case Refusal::OtherOwner:
    case Refusal::NoWriteBits:
        writeBytes(file_, bytes);
        // The folder becomes 0755, so other users can still reach it but only its owner can create
        // files. The file becomes 0444 for NoWriteBits, or 0644 for OtherOwner, writable only by
        // its owner.
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
        fs::permissions(file_,
                        how_ == Refusal::NoWriteBits
                            ? fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read
                            : fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
        // Root ignores permission bits, so file access switches to another user for this thread.
        // Without root, NoWriteBits still refuses through the missing owner write bit.
        if (root)
            actAs(Nobody);
        else if (how_ == Refusal::OtherOwner) {
            whyNot_ = "another user's file needs root to make";
            return false;
        }
        return true;
    case Refusal::ReadOnlyMedium:
        // Mounts a fresh tmpfs over the folder, writes the image into it, then remounts it
        // read-only. mounted_ is set first so the destructor unmounts even if the remount fails.
        if (!root || ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=16m") != 0) {
            whyNot_ = "mounting a disk needs root and a system that allows it";
            return false;
        }
        mounted_ = true;
        writeBytes(file_, bytes);
        return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    case Refusal::HeldOpen:
    case Refusal::HeldOpenForWriting: whyNot_ = "Linux has no sharing modes"; return false;
    }
    return false;
#endif
}

void RefusedWrites::lift() {
    if (!active_)
        return;
    // Cleared first, so a second call, such as the destructor's after the constructor already
    // lifted, does nothing.
    active_ = false;
#ifdef _WIN32
    if (held_)
        ::CloseHandle(held_);
    held_ = nullptr;
#else
    switch (how_) {
    case Refusal::Immutable: setImmutable(file_, false); break;
    case Refusal::OtherOwner:
    case Refusal::NoWriteBits:
        // File access returns to user and group 0 before the file is reset to owner-only read,
        // write and execute.
        actAs(0);
        std::filesystem::permissions(file_, std::filesystem::perms::owner_all);
        break;
    case Refusal::ReadOnlyMedium:
        ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, nullptr);
        break;
    case Refusal::HeldOpen:
    case Refusal::HeldOpenForWriting: break;
    }
#endif
}

} // namespace quillet::testing
