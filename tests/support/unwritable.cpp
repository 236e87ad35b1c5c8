#include "unwritable.h"

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace quillet::testing {

#ifndef _WIN32
namespace {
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
} // namespace
#endif

bool makeUnwritable(const std::filesystem::path& file, std::string& whyNot) {
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
#ifdef _WIN32
    return true; // the read-only attribute binds every user
#else
    if (::geteuid() != 0)
        return true;
    if (setImmutable(file, true))
        return true;
    whyNot = "running as root on a filesystem without the immutable attribute: no way to make "
             "a file unwritable for this process";
    return false;
#endif
}

void makeWritable(const std::filesystem::path& file) {
#ifndef _WIN32
    setImmutable(file, false);
#endif
    std::error_code ignored;
    std::filesystem::permissions(file, std::filesystem::perms::owner_all, ignored);
}

} // namespace quillet::testing
