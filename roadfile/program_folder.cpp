/*
 * Finds the running executable and the folder that holds it. On Windows it asks the system for the
 * module's file name, doubling a wide buffer from MAX_PATH until the name fits; elsewhere it
 * follows the /proc/self/exe link. Either failure throws RoadError with NoProgramFolder and an
 * empty file path.
 */
#include "program_folder.h"
#include "road_error.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <string>
#include <windows.h>
#endif

namespace quillet {

std::filesystem::path programFile() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            throw RoadError{{},
                            errors::NoProgramFolder{
                                {static_cast<int>(::GetLastError()), std::system_category()}}};
        // A length equal to the buffer's size means the name was cut short, so the loop grows the
        // buffer and asks again.
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::filesystem::path(buffer);
#else
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw RoadError{{}, errors::NoProgramFolder{error}};
    return executable;
#endif
}

std::filesystem::path programFolder() {
#ifdef _WIN32
    // Text up to the last backslash, so that "\road.bin" can follow it as it is.
    const std::wstring file = programFile().native();
    return std::filesystem::path(file.substr(0, file.find_last_of(L'\\')));
#else
    return programFile().parent_path();
#endif
}

} // namespace quillet
