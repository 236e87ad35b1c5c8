// Measures the operations on large right-hand files against the machine's own floors, taken
// in the same run on the same file: one raw read pass, and one raw pass that reads every block
// and writes it back as it was, each on one thread in the block size fastest for it here.
// Run: road_bench [--benchmark_filter=...]; prints each result as a ratio to its floor.

#include "bench_support.h"
#include "plain_number_text.h"
#include "road_image.h"
#include "side_conversion.h"
#include "speed_change.h"
#include "startup_reading.h"

#ifdef QUILLET_BENCH_WINDOW
#include "classic_style.h"
#include "window_progress.h"
#include <QApplication>
#include <QProgressBar>
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

using namespace quillet;
using namespace quillet::testing;

using bench::NullProgress;
using NullView = bench::SpeedBox;

// One folder per size, made once and shared by every benchmark of that size.
const TempFolder& roadFolder(std::int32_t records) {
    static std::map<std::int32_t, std::unique_ptr<TempFolder>> folders;
    auto& folder = folders[records];
    if (!folder) {
        folder = std::make_unique<TempFolder>();
        bench::makeRoad(folder->path(), records);
    }
    return *folder;
}

void setBytes(benchmark::State& state, std::int32_t records) {
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(std::filesystem::file_size(roadFolder(records).roadFile())));
}

// The shape of the floor on `file`, beside its result.
void countFloorShape(benchmark::State& state, const std::filesystem::path& file,
                     bench::FloorPass pass) {
    const bench::FloorShape shape = bench::floorShapeFor(file, pass);
    state.counters["block_kib"] = static_cast<double>(shape.blockSize >> 10);
}

// The floors: the file read once, every block read and written back, and that flushed to the
// disk, in the shape fastest for each here.
template <bench::FloorPass pass> void Floor(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto& folder = roadFolder(records);
    const std::function<void()> floor = bench::floorOf(folder.roadFile(), pass);
    for (auto _ : state)
        floor();
    setBytes(state, records);
    countFloorShape(state, folder.roadFile(), pass);
}
void ReadFloor(benchmark::State& state) {
    Floor<bench::FloorPass::Read>(state);
}
void ReadWriteBackFloor(benchmark::State& state) {
    Floor<bench::FloorPass::WriteBack>(state);
}
void DurableWriteBackFloor(benchmark::State& state) {
    Floor<bench::FloorPass::DurableWriteBack>(state);
}

void StartupReading(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const RoadLocation location{roadFolder(records).path()};
    NullView view;
    PlainNumberText numbers;
    for (auto _ : state)
        benchmark::DoNotOptimize(readStartupState(location, view, numbers));
}

// Runs `measured` and `reference` as a pair in each iteration, in turns, so that both see the
// same machine (`undo` runs untimed after each pair). Returns the fastest of each; the
// iteration's time is the measured one.
std::pair<double, double> inPairs(benchmark::State& state, const std::function<void()>& measured,
                                  const std::function<void()>& reference,
                                  const std::function<void()>& undo = {}) {
    double fastestMeasured = 1e9;
    double fastestReference = 1e9;
    bool referenceFirst = true;
    for (auto _ : state) {
        const bench::PairTimes times = bench::timePair(measured, reference, referenceFirst, undo);
        fastestMeasured = std::min(fastestMeasured, times.measured);
        fastestReference = std::min(fastestReference, times.reference);
        state.SetIterationTime(times.measured);
        referenceFirst = !referenceFirst;
    }
    return {fastestMeasured, fastestReference};
}

#ifdef QUILLET_BENCH_WINDOW
// A progress bar as the window shows it: its size, no text, already on screen.
struct WindowBar {
    WindowBar() {
        bar.resize(313, 17);
        bar.setTextVisible(false);
        bar.show();
        QCoreApplication::processEvents();
    }
    QProgressBar bar;
};

// The window's share of a walk or a flip, measured in pairs on one file: each iteration runs
// the pass once through the bar and once reporting nowhere, in turns, so that both see the
// same machine and the same pages; the counter is the fastest through the bar over the fastest
// reporting nowhere. A flip's pair flips the file to the left and back, so that it ends as it
// began: a second file, even of the same bytes, copies out of the page cache at its own speed,
// and at 9,000,000 records two files' changes are more than the kernel holds back.
template <DriveSide target> void windowOverhead(benchmark::State& state) {
    const RoadLocation location{roadFolder(static_cast<std::int32_t>(state.range(0))).path()};
    WindowBar bar;
    quillet::ui::WindowProgress windowProgress(bar.bar);
    NullProgress nullProgress;
    const auto pass = [&](DriveSide side, ProgressSink& progress) {
        if (side == DriveSide::Left)
            ConvertToLeftHand(location, progress, [] {});
        else
            ConvertToRightHand(location, progress, [] {});
    };
    // Each pass of a flip goes the other way from the one before; a pair ends where it began.
    DriveSide next = target;
    const auto passOn = [&](ProgressSink& progress) {
        pass(next, progress);
        if (target == DriveSide::Left)
            next = next == DriveSide::Left ? DriveSide::Right : DriveSide::Left;
    };
    const auto [throughBar, reportingNowhere] = inPairs(
        state, [&] { passOn(windowProgress); }, [&] { passOn(nullProgress); });
    state.counters["overhead_pct"] = (throughBar / reportingNowhere - 1) * 100;
}
void WindowWalkOverhead(benchmark::State& state) {
    windowOverhead<DriveSide::Right>(state);
}
void WindowFlipOverhead(benchmark::State& state) {
    windowOverhead<DriveSide::Left>(state);
}

// A speed change whose secondary count is damaged to minus three quarters of the primary
// count: most progress values lie past the bar's maximum and must be throttled all the same.
void SpeedChangePastTheMaximum(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const TempFolder folder;
    RoadShape shape;
    shape.primaryCount = records;
    shape.secondaryCount = 0;
    Bytes bytes = buildRoad(shape);
    putInt32(bytes, primaryFieldOffset(records, 0), -(records / 4) * 3);
    writeBytes(folder.roadFile(), bytes);
    const RoadLocation location{folder.path()};
    WindowBar bar;
    quillet::ui::WindowProgress progress(bar.bar);
    NullView view;
    PlainNumberText numbers;
    const EditorState editor = readStartupState(location, view, numbers);
    for (auto _ : state)
        changeSpeed(location, editor, view, numbers, progress);
    setBytes(state, records);
}
#endif

// An operation against its floor on the same file, in pairs. The counter is the fastest
// operation over the fastest floor.
void againstFloor(benchmark::State& state, bench::FloorPass pass,
                  const std::function<void()>& operation, const std::function<void()>& undo = {}) {
    const auto& folder = roadFolder(static_cast<std::int32_t>(state.range(0)));
    const auto [fastest, floor] =
        inPairs(state, operation, bench::floorOf(folder.roadFile(), pass), undo);
    state.counters["floor_ratio"] = fastest / floor;
    countFloorShape(state, folder.roadFile(), pass);
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(folder.roadFile()));
}

RoadLocation locationOf(const benchmark::State& state) {
    return RoadLocation{roadFolder(static_cast<std::int32_t>(state.range(0))).path()};
}

void WalkAgainstReadFloor(benchmark::State& state) {
    NullProgress progress;
    againstFloor(state, bench::FloorPass::Read,
                 [&] { ConvertToRightHand(locationOf(state), progress, [] {}); });
}

void FlipAgainstDurableFloor(benchmark::State& state) {
    NullProgress progress;
    againstFloor(
        state, bench::FloorPass::DurableWriteBack,
        [&] { ConvertToLeftHand(locationOf(state), progress, [] {}); },
        [&] { ConvertToRightHand(locationOf(state), progress, [] {}); });
}

void SpeedChangeAgainstDurableFloor(benchmark::State& state) {
    NullProgress progress;
    NullView view;
    PlainNumberText numbers;
    const EditorState editor = readStartupState(locationOf(state), view, numbers);
    againstFloor(state, bench::FloorPass::DurableWriteBack,
                 [&] { changeSpeed(locationOf(state), editor, view, numbers, progress); });
}

#ifdef QUILLET_BENCH_WINDOW
// As the window's start-up runs them: through its progress bar.
void WindowWalkAgainstReadFloor(benchmark::State& state) {
    WindowBar bar;
    quillet::ui::WindowProgress progress(bar.bar);
    againstFloor(state, bench::FloorPass::Read,
                 [&] { ConvertToRightHand(locationOf(state), progress, [] {}); });
}

void WindowFlipAgainstDurableFloor(benchmark::State& state) {
    WindowBar bar;
    quillet::ui::WindowProgress progress(bar.bar);
    againstFloor(
        state, bench::FloorPass::DurableWriteBack,
        [&] { ConvertToLeftHand(locationOf(state), progress, [] {}); },
        [&] { ConvertToRightHand(locationOf(state), progress, [] {}); });
}
#endif

// QUILLET_BENCH_LARGE=1 adds 9,000,000 records (2.1 GB), about the end of the format.
void sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Arg(3'000'000)->Unit(benchmark::kMillisecond);
    if (const char* large = std::getenv("QUILLET_BENCH_LARGE"); large && *large == '1')
        bench->Arg(9'000'000);
    // The fastest of the repetitions stands for each: on a shared machine the others mostly
    // measure the neighbours.
    bench->Repetitions(7)->ComputeStatistics("min", [](const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
    });
}

// Enough pairs at every size for a steady median: at the default time a large file gets one.
BENCHMARK(WalkAgainstReadFloor)->Apply(sizes)->UseManualTime()->MinTime(2);
BENCHMARK(FlipAgainstDurableFloor)->Apply(sizes)->UseManualTime()->MinTime(2);
BENCHMARK(SpeedChangeAgainstDurableFloor)->Apply(sizes)->UseManualTime()->MinTime(2);
#ifdef QUILLET_BENCH_WINDOW
BENCHMARK(WindowWalkAgainstReadFloor)->Apply(sizes)->UseManualTime()->MinTime(2);
BENCHMARK(WindowFlipAgainstDurableFloor)->Apply(sizes)->UseManualTime()->MinTime(2);
BENCHMARK(WindowWalkOverhead)->Apply(sizes)->UseManualTime()->MinTime(2);
BENCHMARK(WindowFlipOverhead)->Apply(sizes)->UseManualTime()->MinTime(2);
BENCHMARK(SpeedChangePastTheMaximum)->Apply(sizes);
#endif
BENCHMARK(ReadFloor)->Apply(sizes);
BENCHMARK(ReadWriteBackFloor)->Apply(sizes);
BENCHMARK(DurableWriteBackFloor)->Apply(sizes);
BENCHMARK(StartupReading)->Apply(sizes);

// Keeps every result so that the run can end with ratios to its own baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Aggregate)
                continue;
            if (run.aggregate_name == "min")
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
            // The median over the repetitions: a minimum of differences would flatter it.
            if (const auto overhead = run.counters.find("overhead_pct");
                overhead != run.counters.end() && run.aggregate_name == "median")
                overheads_[run.run_name.str()] = overhead->second;
            if (const auto ratio = run.counters.find("floor_ratio");
                ratio != run.counters.end() && run.aggregate_name == "median")
                floorRatios_[run.run_name.str()] = ratio->second;
            if (const auto floor = run.counters.find("floor_ms");
                floor != run.counters.end() && run.aggregate_name == "min")
                pairedFloors_[run.run_name.str()] = floor->second;
            if (const auto block = run.counters.find("block_kib");
                block != run.counters.end() && run.aggregate_name == "min")
                floorBlocks_[run.run_name.str()] = block->second;
            if (const auto bytes = run.counters.find("file_bytes");
                bytes != run.counters.end() && run.aggregate_name == "min")
                fileBytes_[run.run_name.str()] = bytes->second;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        bool floorsShown = false;
        for (const auto& [name, time] : times_)
            if (name.find("Floor/") != std::string::npos &&
                name.find("Against") == std::string::npos) {
                if (!std::exchange(floorsShown, true))
                    std::printf("\nFloors, fastest of each:\n");
                std::printf("  %-45s %8.1f ms\n", name.c_str(), time);
            }
        if (!floorRatios_.empty())
            std::printf("\nRatio to its floor on the same file, in pairs (median of the "
                        "repetitions of fastest over fastest), and the fastest floor with its "
                        "block size:\n");
        // A floor slowed by the machine shows in its throughput.
        for (const auto& [name, ratio] : floorRatios_)
            std::printf("  %-60s %6.2fx %9.2f ms %6.1f GB/s %5.0f KiB\n", name.c_str(), ratio,
                        pairedFloors_[name], fileBytes_[name] / pairedFloors_[name] / 1e6,
                        floorBlocks_[name]);
        if (!overheads_.empty())
            std::printf("\nThe window's progress bar, paired with a run reporting nowhere (median "
                        "of the repetitions):\n");
        for (const auto& [name, overhead] : overheads_)
            std::printf("  %-45s %+7.1f %%\n", name.c_str(), overhead);
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> overheads_;
    std::map<std::string, double> floorRatios_;
    std::map<std::string, double> pairedFloors_;
    std::map<std::string, double> fileBytes_;
    std::map<std::string, double> floorBlocks_;
};

} // namespace

int main(int argc, char** argv) {
#ifdef QUILLET_BENCH_WINDOW
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    quillet::ui::applyClassicStyle();
#endif
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
