#pragma once

// Builds "road.bin" contents for tests, tools and the benchmark: real layouts with every
// byte that Quillet does not own filled with seeded noise, so that a stray write shows.

#include "road_layout.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace quillet::testing {

using Bytes = std::vector<std::byte>;

struct RoadShape {
    std::int32_t primaryCount = 4;
    std::int32_t secondaryCount = 3;
    std::size_t trailingBytes = 16;
    // Value of side field `field` (0 to 15) of primary record `record`.
    std::function<float(std::int32_t record, int field)> side = [](std::int32_t, int field) {
        return 1.5f + static_cast<float>(field);
    };
    float storedSpeed = 50.0f;
    std::uint32_t seed = 1;
};

Bytes buildRoad(const RoadShape& shape);

// The file the editor's and both windows' tests start on: six records at 90 km/h, on one side or on
// none.
inline RoadShape shapeFor(std::optional<DriveSide> side) {
    RoadShape shape;
    shape.primaryCount = 6;
    shape.secondaryCount = 4;
    shape.storedSpeed = static_cast<float>(90 / 2.9);
    const float sign = side == DriveSide::Right ? 1.0f : side == DriveSide::Left ? -1.0f : 0.0f;
    shape.side = [sign](std::int32_t, int field) {
        return sign * (1.0f + static_cast<float>(field));
    };
    return shape;
}

std::int64_t primaryFieldOffset(std::int32_t record, std::int32_t offsetInRecord);
std::int64_t secondaryFieldOffset(std::int32_t primaryCount, std::int32_t record,
                                  std::int32_t offsetInRecord);

void putInt32(Bytes& bytes, std::int64_t offset, std::int32_t value);
void putFloat(Bytes& bytes, std::int64_t offset, float value);
std::int32_t getInt32(const Bytes& bytes, std::int64_t offset);
float getFloat(const Bytes& bytes, std::int64_t offset);

Bytes readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const Bytes& bytes);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path roadFile() const;

private:
    std::filesystem::path path_;
};

} // namespace quillet::testing
