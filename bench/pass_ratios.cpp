// The operations against the machine's floors, in pairs, with no benchmark library: for
// Quillet.exe under Wine, where Google Benchmark is not built, and for a quick look anywhere.
//   pass_ratios [RECORDS...]          (default 1000000 3000000)
//   pass_ratios --cold [RECORDS...]   (default 3000000; Linux, as root)
// Prints, for each size, each floor's fastest time and GB/s and each pass as the median over
// 7 repetitions of its fastest over its floor's fastest, from 5 pairs taken in turns. With
// --cold, the file is dropped from the page cache before every pass, as at a player's first
// start after a reboot, and each pass is its fastest over its floor's fastest, as many of each
// taken in turns.

#include "bench_support.h"
#include "plain_number_text.h"
#include "road_image.h"
#include "side_conversion.h"
#include "speed_change.h"
#include "startup_reading.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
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
    const auto report = [&](const char* name, bench::FloorPass pass, const Ratio& result) {
        const bench::FloorShape shape = bench::floorShapeFor(folder.roadFile(), pass);
        std::printf(
            "  %-13s %5.2fx   about %8.2f ms; floor %8.2f ms %6.1f GB/s in %4zu KiB blocks\n", name,
            result.ratio, result.ratio * result.fastestFloor * 1e3, result.fastestFloor * 1e3,
            bytes / result.fastestFloor / 1e9, shape.blockSize >> 10);
    };
    std::printf("%d records (%.0f MB):\n", records, bytes / 1e6);
    using enum bench::FloorPass;
    report("walk", Read, inPairs(right, bench::floorOf(folder.roadFile(), Read), {}));
    // A pass that writes flushes at its end: its floor does too.
    report("flip", DurableWriteBack,
           inPairs([&] { ConvertToLeftHand(location, progress, [] {}); },
                   bench::floorOf(folder.roadFile(), DurableWriteBack), right));
    report("speed change", DurableWriteBack,
           inPairs([&] { changeSpeed(location, state, view, numbers, progress); },
                   bench::floorOf(folder.roadFile(), DurableWriteBack), {}));
}

// Writes what is dirty to the disk and drops the page cache; false where this process may not.
bool dropCaches() {
#ifdef _WIN32
    return false;
#else
    ::sync();
    std::ofstream control("/proc/sys/vm/drop_caches");
    control << "1\n";
    control.flush();
    return control.good();
#endif
}

// Each pass from a cold cache against its floor's, the floor at whichever block size is fastest
// from a cold cache too. The floor at each size and the pass take turns, as often each, so that
// a disk whose speed varies from read to read favours neither.
void measureCold(std::int32_t records) {
    constexpr int Rounds = 3;
    const TempFolder folder;
    bench::makeRoad(folder.path(), records);
    const auto bytes = static_cast<double>(std::filesystem::file_size(folder.roadFile()));
    const RoadLocation location{folder.path()};
    bench::NullProgress progress;
    bench::SpeedBox view;
    PlainNumberText numbers;
    const auto right = [&] { ConvertToRightHand(location, progress, [] {}); };
    const auto left = [&] { ConvertToLeftHand(location, progress, [] {}); };
    const auto coldSeconds = [](const std::function<void()>& run) {
        dropCaches();
        return bench::secondsOf(run);
    };
    std::printf("%d records (%.0f MB), from a cold cache:\n", records, bytes / 1e6);
    const auto report = [&](const char* name, bench::FloorPass floorPass,
                            const std::function<void()>& pass, const std::function<void()>& undo) {
        double fastestPass = 1e9;
        bench::Floor fastest{{0}, 1e9};
        for (int round = 0; round < Rounds; ++round)
            for (const std::size_t size : bench::FloorBlockSizes) {
                const double floor = coldSeconds([&] {
                    volatile std::uint64_t kept =
                        bench::floorPass(folder.roadFile(), floorPass, {size});
                    (void)kept;
                });
                if (floor < fastest.seconds)
                    fastest = {{size}, floor};
                fastestPass = std::min(fastestPass, coldSeconds(pass));
                if (undo)
                    undo();
            }
        std::printf("  %-13s %5.2fx   %8.2f ms; floor %8.2f ms %6.2f GB/s in %4zu KiB blocks\n",
                    name, fastestPass / fastest.seconds, fastestPass * 1e3, fastest.seconds * 1e3,
                    bytes / fastest.seconds / 1e9, fastest.shape.blockSize >> 10);
    };
    report("walk", bench::FloorPass::Read, right, {});
    report("flip", bench::FloorPass::DurableWriteBack, left, right);
    const EditorState state = readStartupState(location, view, numbers);
    report("speed change", bench::FloorPass::DurableWriteBack,
           [&] { changeSpeed(location, state, view, numbers, progress); }, {});
}

} // namespace

int main(int argc, char** argv) {
    const bool cold = argc > 1 && std::string(argv[1]) == "--cold";
    std::vector<std::int32_t> sizes;
    for (int index = cold ? 2 : 1; index < argc; ++index)
        sizes.push_back(static_cast<std::int32_t>(std::stol(argv[index])));
    if (cold) {
        if (!dropCaches()) {
            std::fprintf(stderr, "--cold drops the page cache: it needs Linux, as root.\n");
            return 1;
        }
        for (const std::int32_t records : sizes.empty() ? std::vector{3'000'000} : sizes)
            measureCold(records);
        return 0;
    }
    if (sizes.empty())
        sizes = {1'000'000, 3'000'000};
    std::printf("Each pass over its floor: median of %d repetitions of the fastest of %d pairs "
                "over the fastest floor.\n",
                Repetitions, PairsPerRepetition);
    for (const std::int32_t records : sizes)
        measure(records);
    return 0;
}
