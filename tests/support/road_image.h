#pragma once

// Builds "road.bin" contents for tests, tools and the benchmark: real layouts with every
// byte that Quillet does not own filled with seeded noise, so that a stray write shows.

#include "road_layout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace quillet::testing {

using Bytes = std::vector<std::byte>;

// The file format as a reader of it writes it down, in numbers of its own and not from
// Quillet's layout: an offset wrong there must fail the tests, not pass them.
namespace format {
inline constexpr std::int64_t CountOffset = 4;
inline constexpr std::int64_t PrimaryTableOffset = 8;
inline constexpr std::int64_t PrimaryRecordSize = 236;
inline constexpr std::int64_t SecondaryRecordSize = 24;
inline constexpr std::int32_t PrimarySpeedOffset = 16;
inline constexpr std::int32_t SecondarySpeedOffset = 12;
inline constexpr std::array<std::int32_t, 16> SideFieldOffsets = {
    52, 60, 68, 76, 104, 112, 120, 128, 156, 164, 172, 180, 208, 216, 224, 232};
// Field 3 of primary record 1, and the speed of primary record 3.
inline constexpr std::int64_t SideProbeOffset = 320;
inline constexpr std::int64_t SpeedProbeOffset = 732;
} // namespace format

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
