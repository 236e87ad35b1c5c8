#include "elevation.h"
#include "native_file.h"
#include "program_folder.h"
#include "road_error.h"

#include <shellapi.h>

#include <string>

namespace quillet::win32 {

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
