#include "virtual_store.h"
#include "road_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quillet::win32 {

namespace {

std::optional<std::filesystem::path> knownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::optional<std::filesystem::path> found;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path)))
        found = std::filesystem::path(path);
    ::CoTaskMemFree(path);
    return found;
}

bool sameName(const std::filesystem::path& one, const std::filesystem::path& other) {
    const std::wstring& a = one.native();
    const std::wstring& b = other.native();
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether `folder` is `root` or lies below it, compared a component at a time as Windows
// compares names, without case.
bool liesUnder(const std::filesystem::path& folder, const std::filesystem::path& root) {
    const auto ends = [](const std::filesystem::path& part) { return part.empty(); };
    std::vector<std::filesystem::path> rootParts(root.begin(), root.end());
    std::erase_if(rootParts, ends);
    std::vector<std::filesystem::path> folderParts(folder.begin(), folder.end());
    std::erase_if(folderParts, ends);
    return rootParts.size() <= folderParts.size() &&
           std::equal(rootParts.begin(), rootParts.end(), folderParts.begin(), sameName);
}

} // namespace

std::filesystem::path roadFolderFor(const std::filesystem::path& programFolder) {
    bool virtualized = false;
    for (const KNOWNFOLDERID* id : {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86,
                                    &FOLDERID_ProgramData, &FOLDERID_Windows})
        if (const auto root = knownFolder(*id); root && liesUnder(programFolder, *root))
            virtualized = true;
    const auto localAppData = knownFolder(FOLDERID_LocalAppData);
    if (!virtualized || !localAppData)
        return programFolder;
    // The folder's path without its drive, under the user's VirtualStore.
    std::filesystem::path copy = std::filesystem::path(
        localAppData->native() + L"\\VirtualStore\\" + programFolder.relative_path().native());
    // Asked of the system itself: the C++ library's file queries would bring in C runtime
    // functions that not every Windows Quillet runs on is sure to have.
    const DWORD attributes = ::GetFileAttributesW(roadFilePath(copy).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return programFolder;
    return copy;
}

} // namespace quillet::win32
