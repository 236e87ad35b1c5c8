#include "native_file.h"
#include "road_error.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace quillet {

namespace {
std::error_code lastError() {
    return {static_cast<int>(::GetLastError()), std::system_category()};
}

// Win32 transfers take a DWORD count; a block never comes near it, but stay safe.
DWORD chunk(std::size_t remaining) {
    return static_cast<DWORD>(std::min<std::size_t>(remaining, 1u << 30));
}

OVERLAPPED at(std::int64_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return where;
}
// A path past MAX_PATH opens only in its extended form, whatever the manifest says, unless
// long paths are also switched on for the whole system.
std::wstring extendedForm(const std::filesystem::path& file) {
    std::wstring path = file.native();
    if (path.size() < MAX_PATH - 12 || path.starts_with(L"\\\\?\\"))
        return path;
    // The extended form is taken as it stands: only backslashes separate its parts.
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

std::optional<FileIdentity> identityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information))
        return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        std::uint64_t{information.nFileIndexHigh} << 32 |
                            information.nFileIndexLow};
}

bool refusesWriting(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION || error == ERROR_WRITE_PROTECT;
}

// Why the file can be read but not written.
RoadError refusalOf(const std::wstring& opened, DWORD error, const std::filesystem::path& file) {
    if (error == ERROR_WRITE_PROTECT)
        return {.kind = ErrorKind::MediumReadOnly, .file = file};
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return {.kind = ErrorKind::FileInUse, .file = file};
    const DWORD attributes = ::GetFileAttributesW(opened.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return {.kind = ErrorKind::FileReadOnly, .file = file};
    // Which rights are missing Windows does not say; where Quillet runs, the window knows.
    return {.kind = ErrorKind::WriteDenied, .file = file};
}
} // namespace

std::string displayPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

NativeFile::NativeFile(const std::filesystem::path& file, FileUse use) : path_(file) {
    const std::wstring opened = extendedForm(file);
    const DWORD attributes = ::GetFileAttributesW(opened.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw RoadError{.kind = ErrorKind::IsAFolder, .file = file};
    // A handle that reads shares the file for reading and writing: the start-up reading keeps
    // its handle open while a conversion opens, writes and closes a second one. A handle that
    // changes it shares it for reading only: while it is open, no other program may write,
    // shorten, rename over or delete the file, and one that holds it open for writing, even
    // sharing it, keeps it from opening so.
    const auto open = [&opened](DWORD access, DWORD sharing) {
        return ::CreateFileW(opened.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const bool changing = use == FileUse::Changing;
    handle_ = changing ? open(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ)
                       : open(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    const DWORD error = ::GetLastError();
    writable_ = changing && handle_ != INVALID_HANDLE_VALUE;
    if (handle_ == INVALID_HANDLE_VALUE && changing && refusesWriting(error)) {
        handle_ = open(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        if (handle_ != INVALID_HANDLE_VALUE)
            writeRefusal_ = refusalOf(opened, error, file);
    }
    if (handle_ == INVALID_HANDLE_VALUE) {
        handle_ = nullptr;
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            throw RoadError{.kind = ErrorKind::FileNotFound, .file = file};
        throw RoadError{.kind = ErrorKind::CannotOpen,
                        .file = file,
                        .cause = {static_cast<int>(error), std::system_category()}};
    }
    if (::GetFileType(handle_) != FILE_TYPE_DISK) {
        ::CloseHandle(handle_);
        handle_ = nullptr;
        throw RoadError{.kind = ErrorKind::NotARegularFile, .file = file};
    }
    // Without one, only the size tells whether another program changed the file.
    identity_ = identityOf(handle_);
}

NativeFile::~NativeFile() {
    close();
}

std::int64_t NativeFile::size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size))
        return 0;
    return size.QuadPart;
}

std::error_code NativeFile::readSome(std::int64_t offset, std::span<std::byte> out,
                                     std::size_t& done) const {
    OVERLAPPED where = at(offset);
    DWORD count = 0;
    const BOOL read = ::ReadFile(handle_, out.data(), chunk(out.size()), &count, &where);
    done = count;
    return read || ::GetLastError() == ERROR_HANDLE_EOF ? std::error_code{} : lastError();
}

std::error_code NativeFile::writeSome(std::int64_t offset, std::span<const std::byte> data,
                                      std::size_t& done) {
    OVERLAPPED where = at(offset);
    DWORD count = 0;
    const BOOL written = ::WriteFile(handle_, data.data(), chunk(data.size()), &count, &where);
    done = count;
    return written ? std::error_code{} : lastError();
}

std::error_code NativeFile::changedUnder(std::int64_t knownLength, Check check) const {
    // No Windows program can replace, delete or write the file while this handle is open; a
    // program outside Windows' sharing rules can, and a save that shortened the file shows in
    // its size. Whether the path still names it is asked once a run: opening it by path before
    // every write made a flip under Wine fifteen times its floor.
    if (check == Check::Whole) {
        // Opened for its identity only, sharing everything, so that it conflicts with no
        // handle.
        const HANDLE named = ::CreateFileW(extendedForm(path_).c_str(), 0,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (named == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return ChangedUnderHandle::Replaced;
            return {static_cast<int>(error), std::system_category()};
        }
        const std::optional<FileIdentity> identity = identityOf(named);
        ::CloseHandle(named);
        if (identity && identity_ && *identity != *identity_)
            return ChangedUnderHandle::Replaced;
    }
    if (size() < knownLength)
        return ChangedUnderHandle::Shortened;
    return {};
}

std::error_code NativeFile::close() {
    if (handle_ == nullptr)
        return {};
    const BOOL closed = ::CloseHandle(handle_);
    handle_ = nullptr;
    return closed ? std::error_code{} : lastError();
}

} // namespace quillet
