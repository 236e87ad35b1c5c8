#pragma once

// The main window as both windows build it: the Qt window on Linux and the Win32 window on
// Windows read every caption, rectangle, colour, font and tab index from here, so the two
// cannot drift apart. Standard library only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillet::form {

// Layout unit: 1440 twips make an inch, so 15 make one pixel at 96 dots per inch.
inline constexpr int TwipsPerInch = 1440;

// Rounded to the nearest pixel at `dpi` dots per inch.
constexpr int toPixels(int twips, int dpi = 96) {
    return (twips * dpi + TwipsPerInch / 2) / TwipsPerInch;
}

struct Rect {
    int left, top, width, height; // twips, relative to the container's client area
};

struct Rgb {
    std::uint8_t red, green, blue;
};

struct Font {
    // The first of these that the system has; the first is the original.
    std::array<std::string_view, 5> faces;
    double points;
    bool bold;
    int characterSet; // 204: Cyrillic
};

enum class Id {
    Form1,
    Frame1,
    Frame2,
    Option1,
    Option2,
    Text1,
    Text2,
    Label1,
    Command1,
    ProgressBar1
};
enum class Kind { Frame, TextBox, PushButton, Label, OptionButton, ProgressBar };
enum class FontRole { Caption, Default };

struct Control {
    Id id;
    std::string_view name;
    Kind kind;
    Id container;
    std::string_view caption;
    Rect rect;
    int tabIndex;
    bool tabStop;
    FontRole font;
    std::optional<Rgb> textColour;
    std::optional<Rgb> faceColour; // a push button's face
    bool readOnly = false;
    bool buttonFaceBackground = false; // the system's button-face colour behind the text
    bool centred = false;
};

inline constexpr std::string_view Title = "Quillet 0.1 for KESTREL";
// The client area, placed at this point of the screen (no centring).
inline constexpr Rect ClientArea{4815, 2715, 4905, 1980};
inline constexpr std::string_view CreditLine = "I. Lind, il@example.org, 2006";
// The speed box refuses a fourth typed character; a longer speed from the file still shows.
inline constexpr int SpeedBoxTypedLength = 3;
inline constexpr std::string_view SpeedBoxAccessibleName = "Speed in km/h";
inline constexpr std::string_view ProgressAccessibleName = "Progress";
inline constexpr int ProgressInitialMaximum = 100;

inline constexpr Rgb CaptionBlue{0, 0, 192};
inline constexpr Rgb SpeedRed{128, 0, 0};
inline constexpr Rgb ChangeGreen{128, 255, 128};
inline constexpr Rgb ChangeGreenPressed{102, 204, 102};

// The title of every message box.
inline constexpr std::string_view MessageTitle = "Quillet";

inline constexpr Font CaptionFont{
    {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"},
    8.25,
    true,
    204};
// The unit and the credit line. The common substitutes are wider than the original and the
// credit line's box is fixed, so the fallbacks are narrow faces.
inline constexpr Font DefaultFont{{"MS Sans Serif", "Microsoft Sans Serif",
                                   "Liberation Sans Narrow", "Arial Narrow",
                                   "DejaVu Sans Condensed"},
                                  8.25,
                                  false,
                                  204};

constexpr const Font& fontFor(FontRole role) {
    return role == FontRole::Caption ? CaptionFont : DefaultFont;
}

// In creation order within each container.
// clang-format off
inline constexpr std::array<Control, 9> Controls{{
    {Id::Frame2, "Frame2", Kind::Frame, Id::Form1, "Speed-traffic", {2520, 120, 2295, 1095}, 5,
     false, FontRole::Caption, CaptionBlue, std::nullopt},
    {Id::Text2, "Text2", Kind::TextBox, Id::Frame2, "", {240, 480, 735, 285}, 7, true,
     FontRole::Caption, SpeedRed, std::nullopt, false, false, true},
    {Id::Command1, "Command1", Kind::PushButton, Id::Frame2, "Change", {1150, 450, 975, 340}, 6,
     true, FontRole::Caption, std::nullopt, ChangeGreen},
    {Id::Label1, "Label1", Kind::Label, Id::Frame2, "km/h", {400, 800, 495, 255}, 8, false,
     FontRole::Default, std::nullopt, std::nullopt},
    {Id::Frame1, "Frame1", Kind::Frame, Id::Form1, "Traffic", {120, 120, 2295, 1095}, 2, false,
     FontRole::Caption, CaptionBlue, std::nullopt},
    {Id::Option1, "Option1", Kind::OptionButton, Id::Frame1, "Left-hand drive",
     {120, 600, 1695, 255}, 4, true, FontRole::Caption, std::nullopt, std::nullopt},
    {Id::Option2, "Option2", Kind::OptionButton, Id::Frame1, "Right-hand drive",
     {120, 240, 1935, 255}, 3, true, FontRole::Caption, std::nullopt, std::nullopt},
    {Id::Text1, "Text1", Kind::TextBox, Id::Form1, CreditLine, {1560, 1680, 1935, 255}, 1, false,
     FontRole::Default, std::nullopt, std::nullopt, true, true},
    {Id::ProgressBar1, "ProgressBar1", Kind::ProgressBar, Id::Form1, "", {120, 1320, 4695, 255}, 0,
     false, FontRole::Default, std::nullopt, std::nullopt},
}};
// clang-format on

// The label that names a control for a screen reader: the unit under the speed box.
struct LabelOf {
    Id label;
    Id named;
};
inline constexpr LabelOf SpeedBoxLabel{Id::Label1, Id::Text2};

constexpr const Control& control(Id id) {
    for (const Control& each : Controls)
        if (each.id == id)
            return each;
    throw "no such control"; // not reached for the ids above; fails a constant evaluation
}

// The controls that take focus, in tab order.
constexpr auto tabOrder() {
    std::array<Id, Controls.size()> order{};
    std::size_t count = 0;
    for (int index = 0; index < static_cast<int>(Controls.size()); ++index)
        for (const Control& each : Controls)
            if (each.tabIndex == index && each.tabStop)
                order[count++] = each.id;
    struct Order {
        std::array<Id, Controls.size()> ids;
        std::size_t size;
    };
    return Order{order, count};
}

// The control's rectangle relative to the window's client area.
constexpr Rect inClientArea(const Control& each) {
    Rect rect = each.rect;
    if (each.container != Id::Form1) {
        rect.left += control(each.container).rect.left;
        rect.top += control(each.container).rect.top;
    }
    return rect;
}

} // namespace quillet::form
