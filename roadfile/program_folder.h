#pragma once

#include <filesystem>

namespace quillet {

// The folder that holds the running executable: where Quillet expects "road.bin".
std::filesystem::path programFolder();

} // namespace quillet
