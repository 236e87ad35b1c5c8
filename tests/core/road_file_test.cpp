/*
 * Tests RoadFile, the handle that reads and writes 32-bit little-endian fields of road.bin at
 * 1-based positions. It covers refusals at the open for anything that is not a regular file, zeros
 * read past the end, refused positions below one, reads and writes under several block sizes so
 * that fields straddle block edges, writes that lengthen the file, two handles that must see and
 * keep each other's writes, and files that can be read but not written. Each test works in its own
 * TempFolder and compares the bytes on disk after close.
 */
#include "operation_fakes.h"
#include "road_error.h"
#include "road_file.h"
#include "road_image.h"
#include "unwritable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <tuple>

namespace quillet {
namespace {

using testing::Bytes;
using testing::TempFolder;

// Byte i is (i × 7 + 3) mod 256, e.g. 3, 10, 17, and 6 at index 37. Because 7 is odd, the pattern
// repeats only every 256 bytes, so a field read or written at a shifted offset shows up.
Bytes counting(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t index = 0; index < size; ++index)
        bytes[index] = static_cast<std::byte>(index * 7 + 3);
    return bytes;
}

TEST(RoadFilePath, IsTheFolderASeparatorAndRoadBin) {
#ifdef _WIN32
    EXPECT_EQ(roadFilePath(L"C:\\Games").native(), L"C:\\Games\\road.bin");
#else
    EXPECT_EQ(roadFilePath("/home/user/games").native(), "/home/user/games/road.bin");
    // The separator is added even when the folder already ends in one.
    EXPECT_EQ(roadFilePath("/").native(), "//road.bin");
#endif
}

// What cannot be a road file is refused at the open, with what it is; nothing is created.
struct OpenCase {
    const char* name;
    const char* linkTo; // nullptr: nothing there; "": a folder; else a link to this
    ErrorKind kind;
};
class RoadFileOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(RoadFileOpen, RefusesWhatIsNoRoadFile) {
    const OpenCase& row = GetParam();
    TempFolder folder;
    // An empty linkTo puts a folder where road.bin should be, and any other value makes road.bin a
    // symlink to that device.
    if (row.linkTo && !*row.linkTo)
        std::filesystem::create_directory(folder.roadFile());
    else if (row.linkTo)
        std::filesystem::create_symlink(row.linkTo, folder.roadFile());
    try {
        RoadFile file(RoadLocation{folder.path()});
        FAIL() << "opened it";
    } catch (const RoadError& error) {
        EXPECT_EQ(error.kind(), row.kind);
        // The error names the road.bin path, not the folder.
        EXPECT_EQ(error.file, folder.roadFile());
    }
    // road.bin exists afterwards only for rows that put something there, so a failed open creates
    // nothing.
    EXPECT_EQ(std::filesystem::exists(folder.roadFile()), row.linkTo != nullptr);
}

const OpenCase OpenCases[] = {
    {"Missing", nullptr, ErrorKind::FileNotFound},
    {"Folder", "", ErrorKind::IsAFolder},
#ifndef _WIN32
    {"DevNull", "/dev/null", ErrorKind::NotARegularFile},
    {"DevFull", "/dev/full", ErrorKind::NotARegularFile},
    {"DevZero", "/dev/zero", ErrorKind::NotARegularFile},
#endif
};
INSTANTIATE_TEST_SUITE_P(Files, RoadFileOpen, ::testing::ValuesIn(OpenCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RoadFileRead, EmptyFileReadsAsZeros) {
    TempFolder folder;
    testing::writeBytes(folder.roadFile(), {});
    RoadFile file(RoadLocation{folder.path()});
    // Positions 5 and 321 lie past the end of the empty file. They read as 0, and the size check
    // after close shows that reading never lengthens the file.
    EXPECT_EQ(file.ReadInt32(5), 0);
    EXPECT_EQ(file.ReadFloat32(321), 0.0f);
    EXPECT_EQ(file.length(), 0);
    file.close();
    EXPECT_EQ(std::filesystem::file_size(folder.roadFile()), 0u);
}

TEST(RoadFileRead, PositionBelowOneIsRefused) {
    TempFolder folder;
    testing::writeBytes(folder.roadFile(), counting(16));
    RoadFile file(RoadLocation{folder.path()});
    // Position 1 is the first byte. Zero and negative positions throw std::logic_error rather than
    // a RoadError; -227 is the position the layout gives for record -1.
    for (const std::int32_t position : {0, -1, -227})
        EXPECT_THROW(file.ReadInt32(position), std::logic_error) << position;
}

// Block sizes from one record up, around the file size, so that fields straddle block edges.
class RoadFileBlocks : public ::testing::TestWithParam<std::size_t> {
protected:
    // The options' first member is the block size, taken from the test parameter.
    RoadLocation location() const { return {folder.path(), {GetParam()}}; }
    TempFolder folder;
};

TEST_P(RoadFileBlocks, ReadsLittleEndianAtEveryPositionWithZerosPastTheEnd) {
    const Bytes original = counting(601);
    testing::writeBytes(folder.roadFile(), original);
    RoadFile file(location());
    // Positions run three past the 601-byte end. At 600 the field covers offsets 599 to 602, so
    // two real bytes are followed by two zeros.
    for (std::int32_t position = 1; position <= 604; ++position) {
        std::uint32_t expected = 0;
        for (int index = 0; index < 4; ++index) {
            const auto offset = static_cast<std::size_t>(position - 1 + index);
            const auto byte =
                offset < original.size() ? std::to_integer<std::uint32_t>(original[offset]) : 0u;
            // Little-endian: the byte at the lowest offset is the least significant.
            expected |= byte << (8 * index);
        }
        EXPECT_EQ(static_cast<std::uint32_t>(file.ReadInt32(position)), expected) << position;
    }
    file.close();
    // Reading alone must leave the file byte for byte as it was.
    EXPECT_EQ(testing::readBytes(folder.roadFile()), original);
}

TEST_P(RoadFileBlocks, WritesChangeOnlyTheirFourBytes) {
    Bytes expected = counting(600);
    testing::writeBytes(folder.roadFile(), expected);
    RoadFile file(location());
    // Some fields cross block edges. With 236-byte blocks, position 235 covers offsets 234 to 237,
    // and position 597 ends on the file's last byte, offset 599.
    for (const std::int32_t position : {1, 6, 15, 31, 61, 235, 238, 473, 597}) {
        file.WriteFloat32(position, -2.5f + static_cast<float>(position));
        testing::putFloat(expected, position - 1, -2.5f + static_cast<float>(position));
    }
    // Position 15 got -2.5 + 15 = 12.5; the handle reads its own write back before close.
    EXPECT_EQ(file.ReadFloat32(15), 12.5f);
    file.close();
    EXPECT_EQ(testing::readBytes(folder.roadFile()), expected);
}

TEST_P(RoadFileBlocks, WritePastTheEndExtendsTheFile) {
    Bytes expected = counting(10);
    testing::writeBytes(folder.roadFile(), expected);
    RoadFile file(location());
    // Position 21 covers offsets 20 to 23, past the 10-byte end; position 700 ends at offset 702,
    // so the length becomes 703.
    file.WriteFloat32(21, 7.0f);
    file.WriteFloat32(700, 8.0f);
    EXPECT_EQ(file.length(), 703);
    file.close();
    // resize fills the gaps with zero bytes, which is what the file must hold between the written
    // fields.
    expected.resize(703);
    testing::putFloat(expected, 20, 7.0f);
    testing::putFloat(expected, 699, 8.0f);
    EXPECT_EQ(testing::readBytes(folder.roadFile()), expected);
}

// The start-up reading keeps its handle open while a conversion writes through another.
TEST_P(RoadFileBlocks, SecondHandleWritesAreSeenByTheFirst) {
    testing::writeBytes(folder.roadFile(), counting(480));
    // This handle reads before the writer opens, so it has already read from the file when the
    // other handle changes it.
    RoadFile reader(location(), FileUse::Reading);
    EXPECT_EQ(reader.ReadInt32(33), testing::getInt32(counting(480), 32));
    {
        RoadFile writer(location());
        writer.WriteFloat32(33, 3.25f);
        writer.WriteFloat32(477, 9.0f);
        // Position 481 covers offsets 480 to 483, just past the 480-byte end, which is why the
        // reader then sees a length of 484.
        writer.WriteFloat32(481, 10.0f);
        writer.close();
    }
    // Position 33 was read before the writer changed it, yet the new value must come back, not the
    // earlier bytes.
    EXPECT_EQ(reader.ReadFloat32(33), 3.25f);
    EXPECT_EQ(reader.ReadFloat32(477), 9.0f);
    EXPECT_EQ(reader.ReadFloat32(481), 10.0f);
    EXPECT_EQ(reader.length(), 484);
    reader.close();
}

// A block of 236 bytes holds one record, and 237 puts block edges off record edges. A block of 1
// MiB holds the whole file.
INSTANTIATE_TEST_SUITE_P(Sizes, RoadFileBlocks, ::testing::Values(236, 237, 4096, 1u << 20),
                         [](const auto& row) { return "Block" + std::to_string(row.param); });

// Two handles whose writes interleave: neither may put back bytes it did not change, and each
// sees the other's bytes at once.
struct Write {
    std::int32_t position;
    float value;
};
struct Interleaving {
    const char* name;
    std::vector<Write> firstBefore; // through the first handle, before the second opens
    bool secondReadsFirst;          // the second handle reads before the first one writes
    std::vector<Write> second;      // through the second handle, which then closes
    std::vector<Write> firstAfter;  // through the first handle after that, before it closes
};
// GoogleTest prints each row by its name instead of its bytes.
void PrintTo(const Interleaving& row, std::ostream* out) {
    *out << row.name;
}

class TwoHandles : public ::testing::TestWithParam<std::tuple<Interleaving, std::size_t>> {};

TEST_P(TwoHandles, KeepEachOthersWrites) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets one handle at a time change the file";
#endif
    const auto& [row, blockSize] = GetParam();
    TempFolder folder;
    const RoadLocation location{folder.path(), {blockSize}};
    Bytes expected = counting(400);
    testing::writeBytes(folder.roadFile(), expected);
    // apply writes through a handle and makes the same change in expected. expected then holds
    // every write from both handles, and any handle that put back bytes it had not changed would
    // make the file differ.
    const auto apply = [&expected](RoadFile& file, const std::vector<Write>& writes) {
        for (const Write& write : writes) {
            file.WriteFloat32(write.position, write.value);
            testing::putFloat(expected, write.position - 1, write.value);
        }
    };

    RoadFile first(location);
    std::unique_ptr<RoadFile> second;
    // When secondReadsFirst is set, the second handle opens and reads the positions it will write
    // before the first handle writes anything.
    if (row.secondReadsFirst) {
        second = std::make_unique<RoadFile>(location);
        for (const Write& write : row.second)
            second->ReadFloat32(write.position);
    }
    apply(first, row.firstBefore);
    if (!second)
        second = std::make_unique<RoadFile>(location);
    apply(*second, row.second);
    // The first handle, still open, must see the second handle's writes before the second one
    // closes.
    for (const Write& write : row.second)
        EXPECT_EQ(first.ReadFloat32(write.position), write.value) << write.position;
    second->close();
    apply(first, row.firstAfter);
    first.close();
    EXPECT_TRUE(testing::sameBytes(testing::readBytes(folder.roadFile()), expected));
}

// In FieldsOffTheFourByteGrid, positions 3, 42, 22 and 50 start at offsets 2, 41, 21 and 49, none
// of them a multiple of four.
INSTANTIATE_TEST_SUITE_P(
    Interleavings, TwoHandles,
    ::testing::Combine(::testing::Values(Interleaving{"SecondWritesBetweenTheFirstsChanges",
                                                      {{1, 1.0f}, {41, 2.0f}},
                                                      false,
                                                      {{21, 3.0f}},
                                                      {}},
                                         Interleaving{"FirstWritesOnAfterwards",
                                                      {{1, 1.0f}, {41, 2.0f}},
                                                      false,
                                                      {{21, 3.0f}, {61, 4.0f}},
                                                      {{31, 5.0f}, {381, 6.0f}}},
                                         Interleaving{"SecondReadBeforeTheFirstWrote",
                                                      {{5, 1.0f}, {301, 2.0f}},
                                                      true,
                                                      {{13, 3.0f}, {297, 4.0f}},
                                                      {}},
                                         Interleaving{"SecondSpansTheFirstsChanges",
                                                      {{101, 1.0f}},
                                                      true,
                                                      {{9, 3.0f}, {201, 4.0f}},
                                                      {{105, 5.0f}}},
                                         Interleaving{"FieldsOffTheFourByteGrid",
                                                      {{3, 1.0f}, {42, 2.0f}},
                                                      false,
                                                      {{22, 3.0f}, {50, 4.0f}},
                                                      {{31, 5.0f}}}),
                       ::testing::Values(std::size_t{236}, std::size_t{237}, std::size_t{1} << 20)),
    [](const auto& row) {
        // Names join the row and the block size, e.g. FirstWritesOnAfterwardsBlock237.
        return std::string(std::get<0>(row.param).name) + "Block" +
               std::to_string(std::get<1>(row.param));
    });

struct RefusalCase {
    const char* name;
    // The way the test makes road.bin unwritable.
    testing::Refusal how;
    ErrorKind kind;
};
void PrintTo(const RefusalCase& row, std::ostream* out) {
    *out << row.name;
}

class RefusedFile : public ::testing::TestWithParam<RefusalCase> {};

// A file that may be read but not written opens read-only: it reads as it is, and a write
// is refused with the reason before anything is changed.
TEST_P(RefusedFile, OpensReadOnlyAndRefusesTheFirstWrite) {
    TempFolder folder;
    const Bytes original = counting(40);
    // RefusedWrites writes the original bytes and sets up the chosen refusal. Where that cannot be
    // arranged on this system, the test is skipped with the reason.
    testing::RefusedWrites refused(GetParam().how, folder.path(), original);
    if (!refused.active())
        GTEST_SKIP() << refused.whyNot();
    RoadFile file(RoadLocation{folder.path()});
    // Position 5 reads offsets 4 to 7, unaffected by the refusal.
    EXPECT_EQ(file.ReadInt32(5), testing::getInt32(original, 4));
    try {
        file.WriteFloat32(9, 1.0f);
        ADD_FAILURE() << "wrote to a file that may not be written";
    } catch (const RoadError& error) {
        EXPECT_EQ(error.kind(), GetParam().kind);
        // Nothing had been written through this handle when the refusal came.
        EXPECT_FALSE(error.writtenBefore);
    }
    // The refused write to position 9 left offsets 8 to 11 unchanged.
    EXPECT_EQ(file.ReadInt32(9), testing::getInt32(original, 8));
    file.close();
    EXPECT_EQ(testing::readBytes(folder.roadFile()), original);
}

// Each cause must give its own ErrorKind; a file held open by the game gives FileInUse.
INSTANTIATE_TEST_SUITE_P(
    Causes, RefusedFile,
    ::testing::Values(
        RefusalCase{"Immutable", testing::Refusal::Immutable, ErrorKind::FileImmutable},
        RefusalCase{"OtherOwner", testing::Refusal::OtherOwner, ErrorKind::WriteDenied},
        RefusalCase{"NoWriteBits", testing::Refusal::NoWriteBits, ErrorKind::FileReadOnly},
        RefusalCase{"ReadOnlyMedium", testing::Refusal::ReadOnlyMedium, ErrorKind::MediumReadOnly},
        RefusalCase{"HeldOpenByTheGame", testing::Refusal::HeldOpen, ErrorKind::FileInUse}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace quillet
