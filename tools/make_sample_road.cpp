// Writes a small right-hand "road.bin" at 90 km/h into the folder given, for trying Quillet.
// With --if-missing an existing road.bin is left as it is.

#include "road_error.h"
#include "road_file.h"
#include "road_layout.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace L = quillet::layout;

constexpr std::int32_t PrimaryCount = 12;
constexpr std::int32_t SecondaryCount = 5;
constexpr double SampleSpeedKmh = 90;

void put(std::vector<unsigned char>& bytes, std::int64_t offset, std::uint32_t value) {
    for (int index = 0; index < L::FieldSize; ++index)
        bytes[static_cast<std::size_t>(offset + index)] =
            static_cast<unsigned char>(value >> (8 * index));
}

std::vector<unsigned char> sampleRoad() {
    const std::int64_t secondaryCountOffset =
        L::PrimaryTableOffset + std::int64_t{L::PrimaryRecordSize} * PrimaryCount;
    const std::int64_t secondaryTableOffset = secondaryCountOffset + L::FieldSize;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(
        secondaryTableOffset + std::int64_t{L::SecondaryRecordSize} * SecondaryCount));
    const auto speed =
        std::bit_cast<std::uint32_t>(static_cast<float>(SampleSpeedKmh / L::SpeedScale));
    put(bytes, L::PrimaryCountOffset, PrimaryCount);
    for (std::int32_t record = 0; record < PrimaryCount; ++record) {
        const std::int64_t start =
            L::PrimaryTableOffset + std::int64_t{L::PrimaryRecordSize} * record;
        put(bytes, start + L::PrimarySpeedOffset, speed);
        float lateral = 1.5f;
        for (const std::int32_t offset : L::SideFieldOffsets) {
            put(bytes, start + offset, std::bit_cast<std::uint32_t>(lateral));
            lateral += 0.5f;
        }
    }
    put(bytes, secondaryCountOffset, SecondaryCount);
    for (std::int32_t record = 0; record < SecondaryCount; ++record)
        put(bytes,
            secondaryTableOffset + std::int64_t{L::SecondaryRecordSize} * record +
                L::SecondarySpeedOffset,
            speed);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    const bool ifMissing = argc == 3 && std::strcmp(argv[1], "--if-missing") == 0;
    if (argc != 2 && !ifMissing) {
        std::fprintf(stderr, "usage: %s [--if-missing] FOLDER\n", argv[0]);
        return 2;
    }
    const auto file = quillet::roadFilePath(argv[argc - 1]);
    if (ifMissing && std::filesystem::exists(file))
        return 0;
    const std::vector<unsigned char> bytes = sampleRoad();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", quillet::displayPath(file).c_str());
        return 1;
    }
    return 0;
}
