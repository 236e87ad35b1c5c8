// Writes a small right-hand "road.bin" at 90 km/h into the folder given, for trying Quillet:
// the road files the tests use, every byte Quillet does not own filled with noise. With
// --if-missing an existing road.bin is left as it is.

#include "road_file.h"
#include "road_image.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

int main(int argc, char** argv) {
    const bool ifMissing = argc == 3 && std::strcmp(argv[1], "--if-missing") == 0;
    if (argc != 2 && !ifMissing) {
        std::fprintf(stderr, "usage: %s [--if-missing] FOLDER\n", argv[0]);
        return 2;
    }
    const auto file = quillet::roadFilePath(argv[argc - 1]);
    if (ifMissing && std::filesystem::exists(file))
        return 0;
    try {
        quillet::testing::writeBytes(file, quillet::testing::buildRoad(quillet::testing::shapeFor(
                                               quillet::DriveSide::Right)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
