/*
 * Checks that programFolder is the folder holding this test executable and that road.bin sits
 * directly inside it, then runs a start-up reading and a speed change on a road file in folders
 * with awkward names. Each named folder gets an image from buildRoad; readStartupState reads it
 * through a FakeView, changeSpeed stores the typed speed, and the file must then equal the image
 * rebuilt with that speed.
 */
#include "operation_fakes.h"
#include "plain_number_text.h"
#include "program_folder.h"
#include "road_error.h"
#include "road_file.h"
#include "road_image.h"
#include "speed_change.h"
#include "startup_reading.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using namespace quillet::testing;

#ifdef _WIN32
// The test binary itself is what programFolder must contain, so its name differs by platform.
const char* const ExecutableName = "core_tests.exe";
#else
const char* const ExecutableName = "core_tests";
#endif

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
    const std::filesystem::path folder = programFolder();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / ExecutableName)) << displayPath(folder);
#ifdef _WIN32
    // The folder carries no trailing backslash, so exactly one separator comes before road.bin.
    EXPECT_EQ(roadFilePath(folder).native(), folder.native() + L"\\road.bin");
    EXPECT_NE(folder.native().back(), L'\\');
#else
    EXPECT_EQ(roadFilePath(folder).native(), folder.native() + "/road.bin");
#endif
}

// Folder names as users have them: spaces, accents, other scripts.
class FolderName : public ::testing::TestWithParam<std::string> {};

// The test runner prints parameters; it cannot print char8_t text, so rows carry UTF-8 bytes.
std::string utf8(const char8_t* text) {
    // char8_t and char have the same size, so the UTF-8 bytes pass through unchanged.
    return reinterpret_cast<const char*>(text);
}

TEST_P(FolderName, HoldsAWorkingRoadFile) {
    TempFolder base;
    // Turning the bytes back into a u8string makes std::filesystem::path read them as UTF-8 rather
    // than in the narrow system encoding.
    const std::filesystem::path folder =
        base.path() /
        std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(GetParam().c_str())));
    std::filesystem::create_directory(folder);
    RoadShape shape;
    // Every side field is negative, which the start-up reading takes as left-hand; hence the
    // single "left" selection checked at the end.
    shape.side = [](std::int32_t, int) { return -3.0f; };
    writeBytes(roadFilePath(folder), buildRoad(shape));

    FakeView view{RoadLocation(folder)};
    PlainNumberText numbers;
    const EditorState state = readStartupState(RoadLocation(folder), view, numbers);
    view.speedText = "100";
    RecordingProgress progress;
    changeSpeed(RoadLocation(folder), state, view, numbers, progress);

    // The typed 100 must be stored as 100 / 2.9, about 34.48; nothing else in the image changes.
    shape.storedSpeed = static_cast<float>(100 / 2.9);
    EXPECT_TRUE(sameBytes(readBytes(roadFilePath(folder)), buildRoad(shape)));
    EXPECT_EQ(view.selected, std::vector<std::string>{"left"});
}

// Test names use the row index, since the folder names themselves are not valid test-name text.
INSTANTIATE_TEST_SUITE_P(Names, FolderName,
                         ::testing::Values(utf8(u8"Games"), utf8(u8"My Games"),
                                           utf8(u8"Stra\u00dfe \u010c\u0158"),
                                           utf8(u8"\u9053\u8def"),
                                           utf8(u8"\u0414\u043e\u0440\u043e\u0433\u0438"),
                                           // Past MAX_PATH with the temporary folder before it.
                                           std::string(240, 'x')),
                         [](const auto& row) { return "Name" + std::to_string(row.index); });

} // namespace
} // namespace quillet
