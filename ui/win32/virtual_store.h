#pragma once

#include <filesystem>

namespace quillet::win32 {

// The folder whose road.bin Quillet edits: the program's own or, where that lies under a
// folder Windows virtualizes for older programs (Program Files, ProgramData, Windows) and this
// user has a copy of its road.bin in the VirtualStore, the copy's, which an old game reads in
// place of the folder's own.
std::filesystem::path roadFolderFor(const std::filesystem::path& programFolder);

} // namespace quillet::win32
