// Writes a small right-hand "road.bin" at 90 km/h into the folder given, for trying Quillet.

#include "road_image.h"
#include "road_file.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        quillet::testing::RoadShape shape;
        shape.primaryCount = 12;
        shape.secondaryCount = 5;
        shape.storedSpeed = static_cast<float>(90.0 / 2.9);
        quillet::testing::writeBytes(quillet::roadFilePath(argv[1]),
                                     quillet::testing::buildRoad(shape));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
