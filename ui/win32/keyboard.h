#pragma once

#include "form_description.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>
#include <vector>

namespace quillet::win32 {

// The indexes of form::Controls in the order to create them. Windows takes the tab order from
// the order of creation, and a screen reader names a box after the label just before it: the
// speed box's label goes right before the speed box.
std::vector<std::size_t> indexesInCreationOrder();

// Windows tells the window that a radio button was clicked when it merely receives the focus
// from the keyboard: this tells such a notification apart, since a click counts only after a
// press of the mouse or of Space.
class FocusWithoutPress {
public:
    FocusWithoutPress() = default;
    FocusWithoutPress(const FocusWithoutPress&) = delete;
    FocusWithoutPress& operator=(const FocusWithoutPress&) = delete;

    // Watches `option`, an option button, for as long as this lives.
    void watch(HWND option);
    // Whether `option` has the focus with no press since it got it.
    bool only(HWND option) const { return option != nullptr && option == focused_; }

private:
    static LRESULT CALLBACK procedure(HWND option, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR self);
    HWND focused_ = nullptr;
};

// Runs the program's message loop until its window is gone; Tab and the arrow keys move
// between the controls as in a dialog.
int runMessageLoop(HWND window);

} // namespace quillet::win32
