#pragma once

// What the benchmark and pass_ratios share: the road files they measure, stand-ins for the
// window, the pairing of a pass with its floor, and the floors' shapes.

#include "editor_interfaces.h"
#include "floors.h"
#include "null_progress.h"
#include "road_file.h"
#include "road_image.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace quillet::bench {

using testing::NullProgress;

// A speed box that holds "90", and buttons that run nothing.
class SpeedBox final : public EditorView {
public:
    void SelectRightHand() override {}
    void SelectLeftHand() override {}
    void SetSpeedText(const std::string&) override {}
    std::string GetSpeedText() override { return "90"; }
};

// A right-hand road.bin of `records` primary records and a tenth as many secondary ones.
inline void makeRoad(const std::filesystem::path& folder, std::int32_t records) {
    testing::RoadShape shape;
    shape.primaryCount = records;
    shape.secondaryCount = records / 10;
    testing::writeBytes(roadFilePath(folder), testing::buildRoad(shape));
}

inline double secondsOf(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct PairTimes {
    double measured;
    double reference;
};

// One pair, in the order given, so that both see the same machine; `undo` runs untimed after.
inline PairTimes timePair(const std::function<void()>& measured,
                          const std::function<void()>& reference, bool referenceFirst,
                          const std::function<void()>& undo = {}) {
    const double first = secondsOf(referenceFirst ? reference : measured);
    const double second = secondsOf(referenceFirst ? measured : reference);
    if (undo)
        undo();
    return referenceFirst ? PairTimes{second, first} : PairTimes{first, second};
}

// The floor's fastest shape on `file`, found once a file and kind of pass.
inline FloorShape floorShapeFor(const std::filesystem::path& file, FloorPass pass) {
    static std::map<std::pair<std::filesystem::path, FloorPass>, FloorShape> chosen;
    auto [entry, added] = chosen.try_emplace({file, pass}, FloorShape{});
    if (added)
        entry->second = fastestFloor(file, pass).shape;
    return entry->second;
}

// The floor pass to pair with a pass over `file`, in its fastest shape.
inline std::function<void()> floorOf(const std::filesystem::path& file, FloorPass pass) {
    const FloorShape shape = floorShapeFor(file, pass);
    return [file, pass, shape] {
        volatile std::uint64_t kept = floorPass(file, pass, shape);
        (void)kept;
    };
}

} // namespace quillet::bench
