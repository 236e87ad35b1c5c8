/*
 * Converts between the core's UTF-8 and Windows' UTF-16, and fetches text from the system: error
 * descriptions, preferred interface languages and window captions.
 */
#include "win32_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>

namespace quillet::win32 {

std::wstring toUtf16(std::string_view utf8) {
    // Empty input is answered here, since the conversion call treats a zero length as an error.
    if (utf8.empty())
        return {};
    // The first call, with no buffer, only measures the result in UTF-16 units; the second fills a
    // string of exactly that size.
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                          size);
    return text;
}

std::string toUtf8(std::wstring_view utf16) {
    if (utf16.empty())
        return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), text.data(),
                          size, nullptr, nullptr);
    return text;
}

std::string systemWords(std::error_code error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
        nullptr);
    // When Windows has no text for the code, the error_code's own message is used; only a
    // successful call allocated a buffer that needs freeing.
    if (length == 0)
        return error.message();
    std::string text = toUtf8({buffer, length});
    ::LocalFree(buffer);
    return text;
}

std::vector<std::string> userLanguages() {
    std::vector<std::string> languages;
    ULONG count = 0, size = 0;
    // This call only asks for the size of the list, a run of null-terminated names closed by an
    // empty one.
    if (!::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0)
        return languages;
    std::wstring names(size, L'\0');
    if (::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size))
        for (const wchar_t* name = names.c_str(); *name; name += std::wcslen(name) + 1)
            languages.push_back(toUtf8(name));
    return languages;
}

std::wstring windowText(HWND window) {
    // The +1 counts the terminating null that GetWindowTextW writes, which std::wstring keeps room
    // for past size().
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)), L'\0');
    ::GetWindowTextW(window, text.data(), static_cast<int>(text.size() + 1));
    return text;
}

} // namespace quillet::win32
