/*
 * Gives ChangedUnderHandle its own error category, so that make_error_code turns Shortened or
 * Replaced into a std::error_code with a short message.
 */
#include "road_error.h"

namespace quillet {

namespace {

class ChangedUnderHandleCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "changed under the handle"; }
    std::string message(int change) const override {
        // Every value other than Shortened reads as "replaced".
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

} // namespace quillet
