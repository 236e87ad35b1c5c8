// Writes each input as road.bin and runs every operation on it. Checked on every input:
// nothing crashes; an operation either completes or raises RoadError; no byte outside the
// fields an operation owns changes; the file's length never changes; a refused operation
// changes nothing; a completed one leaves its fields as it promises.

#include "null_progress.h"
#include "plain_number_text.h"
#include "road_error.h"
#include "road_image.h"
#include "road_layout.h"
#include "side_conversion.h"
#include "speed_change.h"
#include "speed_units.h"
#include "startup_reading.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace quillet;
using namespace quillet::testing;
namespace L = quillet::layout;

// Prints which property failed and aborts, so the fuzzer records the input as a crash.
[[noreturn]] void violated(const char* property) {
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
}

// Start-up reading may select a drive-side button, and the EditorView contract says that runs its
// conversion before returning, so each select does the conversion here with a beep that does
// nothing. GetSpeedText returns `speed`, which the entry point sets before the speed change.
class RunningView final : public EditorView {
public:
    explicit RunningView(const RoadLocation& where) : location(where) {}
    void SelectRightHand() override {
        ConvertToRightHand(location, progress, [] {});
    }
    void SelectLeftHand() override {
        ConvertToLeftHand(location, progress, [] {});
    }
    void SetSpeedText(const std::string&) override {}
    std::string GetSpeedText() override { return speed; }
    RoadLocation location;
    NullProgress progress;
    std::string speed;
};

// Offsets of the 4-byte fields an operation may write that lie wholly inside the file.
using Fields = std::vector<std::int64_t>;

// Side fields come from the count stored in the file itself, because the conversion reads that
// count anew. A negative count yields no fields, and a file under 8 bytes yields none.
Fields sideFields(const Bytes& bytes) {
    Fields fields;
    if (bytes.size() < 8)
        return fields;
    const std::int64_t count = getInt32(bytes, L::PrimaryCountOffset);
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t record = 0; record < count; ++record) {
        const std::int64_t start = L::PrimaryTableOffset + L::PrimaryRecordSize * record;
        // Stopping at the first record that starts past the end bounds the loop by the file's
        // length, not by a damaged count near 2^31.
        if (start >= size)
            break;
        for (const auto offset : L::SideFieldOffsets)
            if (start + offset + 4 <= size)
                fields.push_back(start + offset);
    }
    return fields;
}

// These are the fields changeSpeed writes. The positions come from the start-up state, and the
// loop stops at the first field that does not end inside the file.
Fields speedFields(const Bytes& bytes, const EditorState& state) {
    Fields fields;
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t record = 0; record < state.PrimaryCount; ++record) {
        const std::int64_t at =
            L::PrimaryTableOffset + L::PrimaryRecordSize * record + L::PrimarySpeedOffset;
        if (at + 4 > size)
            break;
        fields.push_back(at);
    }
    for (std::int64_t record = 0; record < state.SecondaryCount; ++record) {
        const std::int64_t at =
            state.SecondaryBase - 1 + L::SecondarySpeedOffset + L::SecondaryRecordSize * record;
        if (at + 4 > size)
            break;
        fields.push_back(at);
    }
    return fields;
}

// The length is compared first, so indexing `after` stays in range. Every field offset passed in
// ends inside the file, so marking its 4 bytes cannot overrun `owned`.
void checkOnlyFieldsChanged(const Bytes& before, const Bytes& after, const Fields& fields) {
    if (before.size() != after.size())
        violated("the file's length changed");
    std::vector<bool> owned(before.size());
    for (const auto field : fields)
        for (int index = 0; index < 4; ++index)
            owned[static_cast<std::size_t>(field + index)] = true;
    for (std::size_t index = 0; index < before.size(); ++index)
        if (!owned[index] && before[index] != after[index])
            violated("a byte no operation owns changed");
}

// Returns true only if the operation completed. Any exception other than these two escapes and
// ends the run as a crash. After a refusal the file must be byte for byte what it was.
template <class Operation>
bool guarded(const Bytes& before, const std::filesystem::path& file, Operation operation) {
    try {
        operation();
        return true;
    } catch (const RoadError& error) {
        if (error.file.empty())
            violated("an error that does not name the file it is about");
    } catch (const SpeedTextError&) {
    }
    if (readBytes(file) != before)
        violated("a refused operation changed the file");
    return false;
}

void convert(const TempFolder& folder, bool left) {
    const Bytes before = readBytes(folder.roadFile());
    NullProgress progress;
    const RoadLocation location(folder.path());
    const bool done = guarded(before, folder.roadFile(), [&] {
        left ? ConvertToLeftHand(location, progress, [] {})
             : ConvertToRightHand(location, progress, [] {});
    });
    const Bytes after = readBytes(folder.roadFile());
    // The fields are taken from `before`, the file as the conversion found it.
    const Fields fields = sideFields(before);
    checkOnlyFieldsChanged(before, after, fields);
    if (!done)
        return;
    for (const auto field : fields) {
        const float value = getFloat(after, field);
        // Comparisons with NaN are false, so NaN and zero pass in either direction.
        if (left ? value > 0 : value < 0)
            violated("a side field kept the wrong sign");
        const float old = getFloat(before, field);
        // The bit comparison comes first because an untouched NaN fails `value != -old`. Zero
        // passes because -0.0 == 0.0. Example: old 2.5 converted to left gives -2.5, which passes.
        if (std::bit_cast<std::uint32_t>(value) != std::bit_cast<std::uint32_t>(old) &&
            value != -old)
            violated("a side field changed by more than its sign");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The folder is static, so it is created once and reused for every input.
    static const TempFolder folder;
    const Bytes input(reinterpret_cast<const std::byte*>(data),
                      reinterpret_cast<const std::byte*>(data) + size);
    writeBytes(folder.roadFile(), input);

    const RoadLocation location(folder.path());
    RunningView view(location);
    PlainNumberText numbers;
    EditorState state;
    // After a successful start-up only the length is checked, since start-up may run a conversion
    // through the view.
    const bool started = guarded(input, folder.roadFile(),
                                 [&] { state = readStartupState(location, view, numbers); });
    if (readBytes(folder.roadFile()).size() != input.size())
        violated("start-up changed the file's length");

    // Both conversions run even when start-up refused the file. The right-hand pass starts from
    // whatever the left-hand pass left.
    convert(folder, true);
    convert(folder, false);

    if (started) {
        static const char* const speeds[] = {"90", "-5", "abc", "", "nan", "4.5"};
        // The input size picks the text, so every entry is reached across inputs. Example: size 7
        // gives 7 % 6 = 1, which is "-5".
        view.speed = speeds[size % std::size(speeds)];
        const Bytes before = readBytes(folder.roadFile());
        NullProgress progress;
        const bool done = guarded(before, folder.roadFile(),
                                  [&] { changeSpeed(location, state, view, numbers, progress); });
        const Bytes after = readBytes(folder.roadFile());
        const Fields fields = speedFields(before, state);
        checkOnlyFieldsChanged(before, after, fields);
        if (done) {
            // A completed change must leave every speed field bit-equal to the text's number
            // divided by SpeedScale, narrowed to float.
            const float expected =
                static_cast<float>(*numbers.toNumber(view.speed) / L::SpeedScale);
            for (const auto field : fields)
                if (std::bit_cast<std::uint32_t>(getFloat(after, field)) !=
                    std::bit_cast<std::uint32_t>(expected))
                    violated("a speed field does not hold the new speed");
        }
    }
    return 0;
}
