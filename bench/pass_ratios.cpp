// The operations against the machine's floors, in pairs, with no benchmark library: for
// Quillet.exe under Wine, where Google Benchmark is not built, and for a quick look anywhere.
//   pass_ratios [RECORDS...]     (default 1000000 3000000)
// Prints, for each size, each floor's fastest time and GB/s and each pass as the median over
// 7 repetitions of its fastest over its floor's fastest, from 5 pairs taken in turns.

#include "bench_support.h"
#include "plain_number_text.h"
#include "road_image.h"
#include "side_conversion.h"
#include "speed_change.h"
#include "startup_reading.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace quillet;
using quillet::testing::TempFolder;

constexpr int Repetitions = 7;
constexpr int PairsPerRepetition = 5;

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
            const bench::PairTimes times = bench::timePair(pass, floor, pair % 2 == 0, undo);
            fastestPass = std::min(fastestPass, times.measured);
            fastestFloorHere = std::min(fastestFloorHere, times.reference);
        }
        ratios.push_back(fastestPass / fastestFloorHere);
        fastestFloor = std::min(fastestFloor, fastestFloorHere);
    }
    std::sort(ratios.begin(), ratios.end());
    return {ratios[ratios.size() / 2], fastestFloor};
}

void measure(std::int32_t records) {
    const TempFolder folder;
    bench::makeRoad(folder.path(), records);
    const auto bytes = static_cast<double>(std::filesystem::file_size(folder.roadFile()));
    const RoadLocation location{folder.path()};
    bench::NullProgress progress;
    bench::SpeedBox view;
    PlainNumberText numbers;
    const EditorState state = readStartupState(location, view, numbers);
    const auto right = [&] { ConvertToRightHand(location, progress, [] {}); };
    const auto report = [&](const char* name, bool writeBack, const Ratio& result) {
        const bench::FloorShape shape = bench::floorShapeFor(folder.roadFile(), writeBack);
        std::printf("  %-13s %5.2fx   floor %8.2f ms %6.1f GB/s in %4zu KiB blocks on %d "
                    "thread(s)\n",
                    name, result.ratio, result.fastestFloor * 1e3,
                    bytes / result.fastestFloor / 1e9, shape.blockSize >> 10, shape.threads);
    };
    std::printf("%d records (%.0f MB):\n", records, bytes / 1e6);
    report("walk", false, inPairs(right, bench::floorOf(folder.roadFile(), false), {}));
    report("flip", true,
           inPairs([&] { ConvertToLeftHand(location, progress, [] {}); },
                   bench::floorOf(folder.roadFile(), true), right));
    report("speed change", true,
           inPairs([&] { changeSpeed(location, state, view, numbers, progress); },
                   bench::floorOf(folder.roadFile(), true), {}));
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
