#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "messages.h"

#include <string>

namespace quillet::win32 {

// Whether this is Wine, where rights come from Linux and no administrator can help.
bool runningUnderWine();
// Whether Quillet already runs with administrator rights, where starting again with them
// cannot help either.
bool runningElevated();

// Where Quillet runs, the user's languages and Windows' own words for its errors, for the
// messages.
form::Surroundings hostSurroundings();

// Whether starting Quillet again as administrator could help: not under Wine, where rights
// come from Linux, nor where it already runs as administrator.
bool canRestartAsAdministrator();

// Starts Quillet again with administrator rights, Windows asking the user first. False where
// it did not start, also when the user said no.
bool restartAsAdministrator(HWND owner);

} // namespace quillet::win32
