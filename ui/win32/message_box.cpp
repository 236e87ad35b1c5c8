#include "message_box.h"
#include "elevation.h"
#include "form_description.h"
#include "win32_text.h"

#include <string_view>

namespace quillet::win32 {

namespace {

// A message box's text. Wine measures Cyrillic narrower than it draws it, and the box cuts off
// the end of its widest line: two no-break spaces at the end of each line leave it room.
std::wstring boxText(const std::string& text) {
    std::wstring box = toUtf16(text);
    if (!runningUnderWine())
        return box;
    constexpr std::wstring_view Room = L"\u00A0\u00A0";
    for (std::size_t at = 0; (at = box.find(L'\n', at)) != std::wstring::npos;
         at += Room.size() + 1)
        box.insert(at, Room);
    return box.append(Room);
}

} // namespace

void showError(HWND owner, const std::string& message) {
    ::MessageBoxW(owner, boxText(message).c_str(), toUtf16(form::MessageTitle).c_str(),
                  MB_OK | MB_ICONERROR);
}

bool askYesNo(HWND owner, const std::string& question) {
    return ::MessageBoxW(owner, boxText(question).c_str(), toUtf16(form::MessageTitle).c_str(),
                         MB_YESNO | MB_ICONWARNING) == IDYES;
}

} // namespace quillet::win32
