// The core alone, for measurements from outside a process: makes large road files and runs
// one conversion on them, with no window in the process.
//   road_file_tool make FOLDER RECORDS flip|walk   right-hand probe, the rest left-hand
//                                                  (flip) or right-hand (walk)
//   road_file_tool left FOLDER                     ConvertToLeftHand, silent progress
//   road_file_tool floor FOLDER read|write|durable RUNS
//                                                  the fastest of RUNS floor passes at the
//                                                  fastest block size, in us

#include "floors.h"
#include "null_progress.h"
#include "road_image.h"
#include "side_conversion.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    using namespace quillet;
    if (argc == 5 && std::strcmp(argv[1], "make") == 0) {
        testing::RoadShape shape;
        shape.primaryCount = std::stoi(argv[3]);
        shape.secondaryCount = shape.primaryCount / 10;
        const bool flip = std::strcmp(argv[4], "flip") == 0;
        // The start-up reading converts to the side of record 1's field 3: right-hand.
        shape.side = [flip](std::int32_t record, int field) {
            const float value = 1.5f + static_cast<float>(field);
            return flip && !(record == 1 && field == 3) ? -value : value;
        };
        testing::writeBytes(roadFilePath(argv[2]), testing::buildRoad(shape));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "left") == 0) {
        testing::NullProgress progress;
        ConvertToLeftHand(RoadLocation(argv[2]), progress, [] {});
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "floor") == 0) {
        const bench::FloorPass pass =
            std::strcmp(argv[3], "write") == 0     ? bench::FloorPass::WriteBack
            : std::strcmp(argv[3], "durable") == 0 ? bench::FloorPass::DurableWriteBack
                                                   : bench::FloorPass::Read;
        // In the shape fastest here, chosen once from passes of its own.
        const bench::FloorShape shape = bench::fastestFloor(roadFilePath(argv[2]), pass).shape;
        auto fastest = std::chrono::nanoseconds::max();
        for (int run = 0; run < std::stoi(argv[4]); ++run) {
            const auto start = std::chrono::steady_clock::now();
            bench::floorPass(roadFilePath(argv[2]), pass, shape);
            fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
        }
        std::printf("%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::microseconds>(fastest).count()));
        return 0;
    }
    std::fprintf(stderr,
                 "usage: %s make FOLDER RECORDS flip|walk | left FOLDER | floor FOLDER "
                 "read|write|durable RUNS\n",
                 argv[0]);
    return 2;
}
