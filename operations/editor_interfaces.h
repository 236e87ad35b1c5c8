#pragma once

// What the operations need from the window, kept free of any toolkit so that they run
// headless in tests, the benchmark and the fuzzer.

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

// Set once by the start-up reading; the speed change writes at the positions it gives.
struct EditorState {
    std::int32_t PrimaryCount = 0;
    std::int32_t SecondaryCount = 0;
    std::int32_t SecondaryBase = 0;
};

// Progress of one pass over the file. The minimum is always 0.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetMax(float maximum) = 0;
    virtual void SetValue(float value) = 0;
    // SetValue for every value from `first` to `end` − 1, in turn: a pass reports the records
    // of a block together. A window that shows far fewer values than it is given may pass
    // over those it would not show at once; one call a record cost a fast machine's walk as
    // much as its record test.
    virtual void setEach(std::int32_t first, std::int32_t end);
};

// The option buttons and the speed box. Selecting a button that was not selected runs its
// conversion before the call returns, as a click does.
class EditorView {
public:
    virtual ~EditorView() = default;
    virtual void SelectRightHand() = 0;
    virtual void SelectLeftHand() = 0;
    virtual void SetSpeedText(const std::string& text) = 0;
    virtual std::string GetSpeedText() = 0;
};

// Conversions between numbers and the text a user reads and types, in the user's locale.
class NumberText {
public:
    virtual ~NumberText() = default;
    // The number the text stands for, or nullopt when it is not one.
    virtual std::optional<double> toNumber(const std::string& text) const = 0;
    // The standard text of an integral value: no decimal separator, no fraction.
    virtual std::string integralText(double value) const = 0;
};

} // namespace quillet
