/*
 * Answers two questions for the editor's messages and its offer to restart: what the process runs
 * on, and with what rights. runningUnderWine looks in ntdll for Wine's wine_get_version export,
 * and runningElevated reads the elevation flag of the process token. canRestartAsAdministrator
 * combines the two. restartAsAdministrator starts the program file again through the shell's
 * "runas" verb, which shows the Windows consent prompt.
 */
#include "elevation.h"
#include "program_folder.h"
#include "road_error.h"
#include "win32_text.h"

#include <shellapi.h>

#include <string>

namespace quillet::win32 {

bool runningUnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

form::Surroundings hostSurroundings() {
    return {.underWine = runningUnderWine(),
            .elevated = runningElevated(),
            .systemWords = systemWords,
            .languages = userLanguages()};
}

bool runningElevated() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const BOOL asked =
        ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    ::CloseHandle(token);
    // A token that cannot be opened or queried counts as not elevated, so the restart stays on
    // offer.
    return asked && elevation.TokenIsElevated != 0;
}

bool canRestartAsAdministrator() {
    return !runningUnderWine() && !runningElevated();
}

bool restartAsAdministrator(HWND owner) {
    std::wstring executable;
    try {
        executable = programFile().native();
    } catch (const RoadError&) {
        return false;
    }
    SHELLEXECUTEINFOW start{};
    start.cbSize = sizeof start;
    start.hwnd = owner;
    start.lpVerb = L"runas";
    start.lpFile = executable.c_str();
    start.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&start) != FALSE;
}

} // namespace quillet::win32
