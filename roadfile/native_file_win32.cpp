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

FileIdentity identityIn(const BY_HANDLE_FILE_INFORMATION& information) {
    return {information.dwVolumeSerialNumber,
            std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow};
}

std::optional<FileIdentity> identityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information))
        return std::nullopt;
    return identityIn(information);
}

std::error_code failedUnless(BOOL succeeded) {
    return succeeded ? std::error_code{} : lastError();
}

const SystemCalls WindowsCalls = {
    .read =
        [](NativeHandle file, std::int64_t offset, std::span<std::byte> out, std::size_t& done) {
            OVERLAPPED where = at(offset);
            DWORD count = 0;
            const BOOL read = ::ReadFile(file, out.data(), chunk(out.size()), &count, &where);
            done = count;
            return read || ::GetLastError() == ERROR_HANDLE_EOF ? std::error_code{} : lastError();
        },
    .write =
        [](NativeHandle file, std::int64_t offset, std::span<const std::byte> data,
           std::size_t& done) {
            OVERLAPPED where = at(offset);
            DWORD count = 0;
            const BOOL written = ::WriteFile(file, data.data(), chunk(data.size()), &count, &where);
            done = count;
            return failedUnless(written);
        },
    .size =
        [](NativeHandle file, std::int64_t& size) {
            LARGE_INTEGER bytes{};
            const BOOL known = ::GetFileSizeEx(file, &bytes);
            size = bytes.QuadPart;
            return failedUnless(known);
        },
    // Opened for its identity only, sharing everything, so that it conflicts with no handle.
    .lookUp =
        [](const std::filesystem::path& path, NamedFile& named) {
            const HANDLE file =
                ::CreateFileW(extendedForm(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                return lastError();
            BY_HANDLE_FILE_INFORMATION information{};
            const std::error_code error =
                failedUnless(::GetFileInformationByHandle(file, &information));
            ::CloseHandle(file);
            named = {identityIn(information),
                     static_cast<std::int64_t>(std::uint64_t{information.nFileSizeHigh} << 32 |
                                               information.nFileSizeLow)};
            return error;
        },
    .flush = [](NativeHandle file) { return failedUnless(::FlushFileBuffers(file)); },
    .close = [](NativeHandle file) { return failedUnless(::CloseHandle(file)); },
};

bool refusesWriting(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION || error == ERROR_WRITE_PROTECT;
}

// Why the file can be read but not written.
RoadError refusalOf(const std::wstring& opened, DWORD error, const std::filesystem::path& file) {
    if (error == ERROR_WRITE_PROTECT)
        return {file, errors::MediumReadOnly{}};
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return {file, errors::FileInUse{}};
    const DWORD attributes = ::GetFileAttributesW(opened.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return {file, errors::FileReadOnly{}};
    // Which rights are missing Windows does not say; where Quillet runs, the window knows.
    return {file, errors::WriteDenied{}};
}
} // namespace

const SystemCalls& platformCalls() {
    return WindowsCalls;
}

std::string displayPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

NativeFile::NativeFile(const std::filesystem::path& file, FileUse use, SystemCalls calls)
    : calls_(std::move(calls)), path_(file) {
    const std::wstring opened = extendedForm(file);
    const DWORD attributes = ::GetFileAttributesW(opened.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw RoadError{file, errors::IsAFolder{}};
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
        handle_ = NoHandle;
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            throw RoadError{file, errors::FileNotFound{}};
        throw RoadError{file,
                        errors::CannotOpen{{static_cast<int>(error), std::system_category()}}};
    }
    if (::GetFileType(handle_) != FILE_TYPE_DISK) {
        ::CloseHandle(handle_);
        handle_ = NoHandle;
        throw RoadError{file, errors::NotARegularFile{}};
    }
    // Without one, only the size tells whether another program changed the file.
    identity_ = identityOf(handle_);
}

NativeFile::Look NativeFile::changedUnder(std::int64_t knownLength, Check check) const {
    // No Windows program can replace, delete or write the file while this handle is open; a
    // program outside Windows' sharing rules can, and a save that shortened the file shows in
    // its size. Whether the path still names it is asked once a run: opening it by path before
    // every write costs a Windows pass far more than the write.
    if (check == Check::Whole) {
        NamedFile named;
        if (const std::error_code error = calls_.lookUp(path_, named)) {
            if (error == std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()) ||
                error == std::error_code(ERROR_PATH_NOT_FOUND, std::system_category()))
                return ChangedUnderHandle::Replaced;
            return error;
        }
        if (identity_ && named.identity != *identity_)
            return ChangedUnderHandle::Replaced;
    }
    std::int64_t length = 0;
    if (const std::error_code error = size(length))
        return error;
    if (length < knownLength)
        return ChangedUnderHandle::Shortened;
    return {};
}

} // namespace quillet
