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

constexpr const char* NothingChanged = " Nothing was changed.";

// Why the file can be read but not written, in words that say what to do about it.
RoadError refusalOf(const std::wstring& opened, DWORD error, const std::string& shown) {
    const std::string canRead = "Quillet can read " + shown + " but may not change it: ";
    if (error == ERROR_WRITE_PROTECT)
        return {ErrorKind::MediumReadOnly,
                canRead +
                    "it lies on a disk that cannot be written, such as a CD or DVD or a "
                    "write-protected drive. Copy the game's folder to a hard disk, then "
                    "try again." +
                    NothingChanged};
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return {ErrorKind::FileInUse,
                canRead +
                    "another program has it open, for example the game. Close the game, "
                    "then try again." +
                    NothingChanged};
    const DWORD attributes = ::GetFileAttributesW(opened.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return {ErrorKind::FileReadOnly,
                canRead +
                    "it is marked read-only. Right-click road.bin, choose Properties and "
                    "clear \"Read-only\", then try again." +
                    NothingChanged};
    // What else to look at, where Quillet runs and with which rights, is the window's to add.
    return {ErrorKind::WriteDenied,
            canRead + "Windows does not give this user the right to." + NothingChanged};
}
} // namespace

std::string displayPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

NativeFile::NativeFile(const std::filesystem::path& file, FileUse use, StorageFault fault)
    : path_(file), fault_(std::move(fault)) {
    const std::string shown = displayPath(file);
    const std::wstring opened = extendedForm(file);
    const DWORD attributes = ::GetFileAttributesW(opened.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw RoadError(ErrorKind::FileAccess, shown + " is a folder, not a road file.");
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
            writeRefusal_ = refusalOf(opened, error, shown);
    }
    if (handle_ == INVALID_HANDLE_VALUE) {
        handle_ = nullptr;
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            throw RoadError(ErrorKind::FileNotFound,
                            "Quillet cannot find " + shown +
                                ". Put Quillet in the folder that holds road.bin.");
        throw RoadError(ErrorKind::FileAccess,
                        "Quillet cannot open " + shown + ": " +
                            describe({static_cast<int>(error), std::system_category()}) + ".");
    }
    if (::GetFileType(handle_) != FILE_TYPE_DISK) {
        ::CloseHandle(handle_);
        handle_ = nullptr;
        throw RoadError(ErrorKind::FileAccess,
                        shown + " is not a regular file, so it cannot be a road file.");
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

std::error_code NativeFile::readAt(std::int64_t offset, std::span<std::byte> out,
                                   std::size_t& got) const {
    got = 0;
    if (const std::error_code failed = fault(Transfer::Read, offset, out.size()))
        return failed;
    while (got < out.size()) {
        OVERLAPPED where = at(offset + static_cast<std::int64_t>(got));
        DWORD count = 0;
        if (!::ReadFile(handle_, out.data() + got, chunk(out.size() - got), &count, &where)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            return lastError();
        }
        if (count == 0)
            break;
        got += count;
    }
    return {};
}

std::error_code NativeFile::changedUnder(std::int64_t knownLength, Check check) const {
    if (const std::error_code failed = fault(Transfer::Check, 0, 0))
        return failed;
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

std::error_code NativeFile::writeAt(std::int64_t offset, std::span<const std::byte> data,
                                    std::size_t& written) {
    written = 0;
    if (const std::error_code failed = fault(Transfer::Write, offset, data.size()))
        return failed;
    while (written < data.size()) {
        OVERLAPPED where = at(offset + static_cast<std::int64_t>(written));
        DWORD count = 0;
        if (!::WriteFile(handle_, data.data() + written, chunk(data.size() - written), &count,
                         &where))
            return lastError();
        if (count == 0)
            return std::make_error_code(std::errc::no_space_on_device);
        written += count;
    }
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
