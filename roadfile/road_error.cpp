#include "road_error.h"

#include <cctype>

namespace quillet {

std::string describe(std::error_code error) {
    std::string text = error.message();
    while (!text.empty() &&
           (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '.'))
        text.pop_back();
    return text;
}

} // namespace quillet
