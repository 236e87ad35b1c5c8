#pragma once

#include <filesystem>
#include <string>

namespace quillet::testing {

// Makes a file that no process here can open for writing, root included (root ignores
// permission bits, so the file is also marked immutable where the filesystem allows it).
// Returns false, with the reason, where that cannot be done.
bool makeUnwritable(const std::filesystem::path& file, std::string& whyNot);
// Undoes makeUnwritable, so that the file can be removed.
void makeWritable(const std::filesystem::path& file);

} // namespace quillet::testing
