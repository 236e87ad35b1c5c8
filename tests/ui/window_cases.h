#pragma once

// What both windows' tests share: the file they start on, and what they expect of the window
// at 96 dots per inch, in pixels: the twip table divided by 15, written out here rather than
// computed as the windows compute it.

#include "road_image.h"

#include <array>

namespace quillet::testing {

struct ExpectedPlace {
    const char* control;
    int left, top, width, height;
    const char* container;
};

inline constexpr int ClientLeft = 321;
inline constexpr int ClientTop = 181;
inline constexpr int ClientWidth = 327;
inline constexpr int ClientHeight = 132;

inline constexpr std::array<ExpectedPlace, 9> ExpectedPlaces{{
    {"Frame2", 168, 8, 153, 73, "Form1"},
    {"Text2", 16, 32, 49, 19, "Frame2"},
    {"Command1", 77, 30, 65, 23, "Frame2"},
    {"Label1", 27, 53, 33, 17, "Frame2"},
    {"Frame1", 8, 8, 153, 73, "Form1"},
    {"Option1", 8, 40, 113, 17, "Frame1"},
    {"Option2", 8, 16, 129, 17, "Frame1"},
    {"Text1", 104, 112, 129, 17, "Form1"},
    {"ProgressBar1", 8, 88, 313, 17, "Form1"},
}};

// Where Tab leads from the right-hand drive button of a right-hand file.
inline constexpr std::array<const char*, 3> TabStopsAfterOption2{"Command1", "Text2", "Option2"};

} // namespace quillet::testing
