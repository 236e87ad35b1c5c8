#include "speed_units.h"
#include "road_layout.h"

#include <cmath>
#include <limits>

namespace quillet {

double roundHalfEven(double value) {
    const double nearest = std::round(value); // halves away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return nearest;
}

std::string speedTextFromStored(float storedSpeed, const NumberText& numbers) {
    const double kmh = double{storedSpeed} * layout::SpeedScale;
    // A damaged speed (NaN or infinite) is shown as no speed rather than as garbage; the
    // user can still type one.
    if (!std::isfinite(kmh))
        return {};
    return numbers.integralText(roundHalfEven(kmh));
}

float storedSpeedFromText(const std::string& text, const NumberText& numbers) {
    const std::optional<double> kmh = numbers.toNumber(text);
    // "nan" and "inf" fit the box too; either would wreck every record.
    if (!kmh || !std::isfinite(*kmh))
        throw SpeedTextError{SpeedTextError::Reason::NotANumber, text};
    const double stored = *kmh / layout::SpeedScale;
    if (std::fabs(stored) > double{std::numeric_limits<float>::max()})
        throw SpeedTextError{SpeedTextError::Reason::TooLarge, text};
    return static_cast<float>(stored);
}

} // namespace quillet
