#include "elevation.h"
#include "program_folder.h"
#include "road_error.h"

#include <shellapi.h>

#include <string>

namespace quillet::win32 {

bool runningUnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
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
    return asked && elevation.TokenIsElevated != 0;
}

bool canRestartAsAdministrator() {
    return !runningUnderWine() && !runningElevated();
}

std::string adviceWhenDenied() {
    // Wine maps a refusal of Linux's to access denied: there, rights come from Linux.
    if (runningUnderWine())
        return "Under Wine, Linux decides who may change a file: allow your Linux user to write "
               "to road.bin (its permissions, or a mark such as chattr +i), then try again.";
    // Already elevated, the rights are not what is missing.
    if (runningElevated())
        return "Quillet already runs as administrator, so check road.bin's own permissions "
               "(right-click it, Properties, Security) and that \"Read-only\" is cleared there, "
               "and close any program that holds it, such as the game or an antivirus scan, "
               "then try again.";
    return "A game installed under Program Files can be changed only with administrator rights.";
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
