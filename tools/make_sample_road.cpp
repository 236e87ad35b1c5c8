// Writes a small right-hand "road.bin" at 90 km/h into the folder given, for trying Quillet.
// With --if-missing an existing road.bin is left as it is.

#include "road_file.h"
#include "road_image.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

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
        quillet::testing::RoadShape shape;
        shape.primaryCount = 12;
        shape.secondaryCount = 5;
        shape.storedSpeed = static_cast<float>(90.0 / 2.9);
        quillet::testing::writeBytes(file, quillet::testing::buildRoad(shape));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
