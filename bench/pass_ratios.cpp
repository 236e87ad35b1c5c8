// The operations against the machine's floors, in pairs, with no benchmark library: for
// Quillet.exe under Wine, where Google Benchmark is not built, and for a quick look anywhere.
//   pass_ratios [RECORDS...]     (default 1000000 3000000)
// Prints, for each size, each floor's fastest time and GB/s and each pass as the median over
// 7 repetitions of its fastest over its floor's fastest, from 5 pairs taken in turns.

#include "floors.h"
#include "plain_number_text.h"
#include "road_image.h"
#include "side_conversion.h"
#include "speed_change.h"
#include "startup_reading.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace quillet;
using namespace quillet::testing;

constexpr int Repetitions = 7;
constexpr int PairsPerRepetition = 5;

class SilentProgress final : public ProgressSink {
public:
    void SetMax(float) override {}
    void SetValue(float value) override { sink = sink + value; }
    volatile float sink = 0;
};

class SpeedBox final : public EditorView {
public:
    void SelectRightHand() override {}
    void SelectLeftHand() override {}
    void SetSpeedText(const std::string&) override {}
    std::string GetSpeedText() override { return "90"; }
};

double secondsOf(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Ratio {
    double ratio;
    double fastestFloor;
};

// Pairs in turns, so that both see the same machine; `undo` runs untimed after each pair.
Ratio inPairs(const std::function<void()>& pass, const std::function<void()>& floor,
              const std::function<void()>& undo) {
    std::vector<double> ratios;
    double fastestFloor = 1e9;
    for (int repetition = 0; repetition < Repetitions; ++repetition) {
        double fastestPass = 1e9, fastestFloorHere = 1e9;
        for (int pair = 0; pair < PairsPerRepetition; ++pair) {
            const bool floorFirst = pair % 2 == 0;
            const double first = secondsOf(floorFirst ? floor : pass);
            const double second = secondsOf(floorFirst ? pass : floor);
            fastestPass = std::min(fastestPass, floorFirst ? second : first);
            fastestFloorHere = std::min(fastestFloorHere, floorFirst ? first : second);
            if (undo)
                undo();
        }
        ratios.push_back(fastestPass / fastestFloorHere);
        fastestFloor = std::min(fastestFloor, fastestFloorHere);
    }
    std::sort(ratios.begin(), ratios.end());
    return {ratios[ratios.size() / 2], fastestFloor};
}

void measure(std::int32_t records) {
    const TempFolder folder;
    RoadShape shape;
    shape.primaryCount = records;
    shape.secondaryCount = records / 10;
    writeBytes(folder.roadFile(), buildRoad(shape));
    const auto bytes = static_cast<double>(std::filesystem::file_size(folder.roadFile()));
    const RoadLocation location{folder.path()};
    SilentProgress progress;
    SpeedBox view;
    PlainNumberText numbers;
    const EditorState state = readStartupState(location, view, numbers);
    const auto floor = [&](bool writeBack) {
        return [&, writeBack] { bench::floorPass(folder.roadFile(), writeBack); };
    };
    const auto right = [&] { ConvertToRightHand(location, progress, [] {}); };
    const auto report = [&](const char* name, const Ratio& result) {
        std::printf("  %-13s %5.2fx   floor %8.2f ms %6.1f GB/s\n", name, result.ratio,
                    result.fastestFloor * 1e3, bytes / result.fastestFloor / 1e9);
    };
    std::printf("%d records (%.0f MB):\n", records, bytes / 1e6);
    report("walk", inPairs(right, floor(false), {}));
    report("flip",
           inPairs([&] { ConvertToLeftHand(location, progress, [] {}); }, floor(true), right));
    report("speed change", inPairs([&] { changeSpeed(location, state, view, numbers, progress); },
                                   floor(true), {}));
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::int32_t> sizes;
    for (int index = 1; index < argc; ++index)
        sizes.push_back(static_cast<std::int32_t>(std::stol(argv[index])));
    if (sizes.empty())
        sizes = {1'000'000, 3'000'000};
    std::printf("Each pass over its floor: median of %d repetitions of the fastest of %d pairs "
                "over the fastest floor.\n",
                Repetitions, PairsPerRepetition);
    for (const std::int32_t records : sizes)
        measure(records);
    return 0;
}
