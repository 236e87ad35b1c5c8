#pragma once

#include "editor_interfaces.h"

#include <string>

namespace quillet {

// Rounds to a whole number, halves to the even neighbour (2.5 to 2, 3.5 to 4).
double roundHalfEven(double value);

// The km/h text shown for a stored speed; empty when the stored value is not a number.
std::string speedTextFromStored(float storedSpeed, const NumberText& numbers);

// A speed typed that cannot be stored, and why.
struct SpeedTextError {
    enum class Reason { NotANumber, TooLarge } reason;
    std::string text;
};

// The stored speed for a km/h text. Throws SpeedTextError when the text is not a finite number,
// or the result does not fit a float.
float storedSpeedFromText(const std::string& text, const NumberText& numbers);

} // namespace quillet
