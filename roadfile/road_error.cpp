#include "road_error.h"

#include <cctype>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace quillet {

namespace {

#ifdef _WIN32
// The system's own words in the user's language, as UTF-8: the C++ library's message comes
// in the ANSI code page, which a Russian or German Windows would show garbled.
std::string systemMessage(int code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0)
        return "system error " + std::to_string(code);
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), size, nullptr,
                          nullptr);
    ::LocalFree(buffer);
    return text;
}
#endif
class ChangedUnderHandleCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "changed under the handle"; }
    std::string message(int change) const override {
        return change == static_cast<int>(ChangedUnderHandle::Shortened) ? "shortened" : "replaced";
    }
};
} // namespace

const std::error_category& changedUnderHandleCategory() {
    static const ChangedUnderHandleCategory category;
    return category;
}

std::error_code make_error_code(ChangedUnderHandle change) {
    return {static_cast<int>(change), changedUnderHandleCategory()};
}

std::string describe(std::error_code error) {
#ifdef _WIN32
    std::string text =
        error.category() == std::system_category() ? systemMessage(error.value()) : error.message();
#else
    std::string text = error.message();
#endif
    while (!text.empty() &&
           (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '.'))
        text.pop_back();
    return text;
}

} // namespace quillet
