#include "unwritable.h"

#include <fstream>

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
#ifndef _WIN32
    if (::geteuid() == 0 && !setImmutable(file, true)) {
        whyNot = "running as root on a filesystem without the immutable attribute";
        return false;
    }
#endif
    // Wine run by root, for one, maps the read-only attribute to permission bits root ignores.
    if (std::fstream(file, std::ios::in | std::ios::out | std::ios::binary).is_open()) {
        whyNot = "this process can still open a read-only file for writing";
        return false;
    }
    return true;
}

void makeWritable(const std::filesystem::path& file) {
#ifndef _WIN32
    setImmutable(file, false);
#endif
    std::error_code ignored;
    std::filesystem::permissions(file, std::filesystem::perms::owner_all, ignored);
}

} // namespace quillet::testing
