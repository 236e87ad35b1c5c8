/*
 * Builds and reads byte images of the road file using the tests' own format numbers. Field offsets
 * are computed from the table layout, and 32-bit values are put and got little-endian, one byte at
 * a time. buildRoad fills a buffer with seeded noise and then writes the counts and fields over
 * it. readBytes and writeBytes move whole images to and from disk. TempFolder gives each test a
 * fresh folder that is removed, with its contents, when the object is destroyed.
 */
#include "road_image.h"
#include "road_file.h"

#include <bit>
#include <fstream>
#include <random>
#include <stdexcept>

namespace quillet::testing {

namespace F = quillet::testing::format;

// Primary record r starts at 8 + 236·r. For example, field 16 of record 3 is at 8 + 708 + 16 =
// 732, which is SpeedProbeOffset.
std::int64_t primaryFieldOffset(std::int32_t record, std::int32_t offsetInRecord) {
    return F::PrimaryTableOffset + F::PrimaryRecordSize * record + offsetInRecord;
}

// With 4 primary records the secondary count sits at 952, and the table starts 4 bytes later at
// 956, with 24 bytes per record.
std::int64_t secondaryFieldOffset(std::int32_t primaryCount, std::int32_t record,
                                  std::int32_t offsetInRecord) {
    // The secondary table follows the 4-byte secondary count.
    return primaryFieldOffset(primaryCount, 4) + F::SecondaryRecordSize * record + offsetInRecord;
}

// Writes least significant byte first, whatever the host's byte order. at() throws out_of_range if
// any of the four bytes lies past the end.
void putInt32(Bytes& bytes, std::int64_t offset, std::int32_t value) {
    const auto raw = static_cast<std::uint32_t>(value);
    for (int index = 0; index < 4; ++index)
        bytes.at(static_cast<std::size_t>(offset + index)) =
            static_cast<std::byte>(raw >> (8 * index));
}

// Stores the float's bits unchanged as an int32, so sign and NaN payloads survive the round trip
// through getFloat.
void putFloat(Bytes& bytes, std::int64_t offset, float value) {
    putInt32(bytes, offset, std::bit_cast<std::int32_t>(value));
}

// Reads back in the little-endian order putInt32 writes. Shifting in uint32 keeps the top byte's
// shift well defined.
std::int32_t getInt32(const Bytes& bytes, std::int64_t offset) {
    std::uint32_t raw = 0;
    for (int index = 0; index < 4; ++index)
        raw |= std::to_integer<std::uint32_t>(bytes.at(static_cast<std::size_t>(offset + index)))
               << (8 * index);
    return static_cast<std::int32_t>(raw);
}

float getFloat(const Bytes& bytes, std::int64_t offset) {
    return std::bit_cast<float>(getInt32(bytes, offset));
}

// The noise goes in first, so every byte not written below keeps it, and the same seed always
// gives the same image. For the default shape of 4 primary, 3 secondary and 16 trailing bytes,
// tableEnd is 956 + 72 = 1028, giving 1044 bytes.
Bytes buildRoad(const RoadShape& shape) {
    const std::int64_t tableEnd = secondaryFieldOffset(shape.primaryCount, shape.secondaryCount, 0);
    Bytes bytes(static_cast<std::size_t>(tableEnd) + shape.trailingBytes);
    std::mt19937 noise(shape.seed);
    // mt19937 yields 32-bit values, and the cast keeps only the low byte of each.
    for (auto& byte : bytes)
        byte = static_cast<std::byte>(noise());
    // Bytes 0 to 3 are never written here and stay noise.
    putInt32(bytes, F::CountOffset, shape.primaryCount);
    for (std::int32_t record = 0; record < shape.primaryCount; ++record) {
        putFloat(bytes, primaryFieldOffset(record, F::PrimarySpeedOffset), shape.storedSpeed);
        for (std::size_t field = 0; field < F::SideFieldOffsets.size(); ++field)
            putFloat(bytes, primaryFieldOffset(record, F::SideFieldOffsets[field]),
                     shape.side(record, static_cast<int>(field)));
    }
    // The secondary count goes just past the last primary record, at offset 4 of the record index
    // primaryCount.
    putInt32(bytes, primaryFieldOffset(shape.primaryCount, 0), shape.secondaryCount);
    for (std::int32_t record = 0; record < shape.secondaryCount; ++record)
        putFloat(bytes, secondaryFieldOffset(shape.primaryCount, record, F::SecondarySpeedOffset),
                 shape.storedSpeed);
    return bytes;
}

Bytes readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    // The buffer is sized from the file's size on disk and filled in one read.
    Bytes bytes(std::filesystem::file_size(file));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void writeBytes(const std::filesystem::path& file, const Bytes& bytes) {
    // trunc drops the old tail when the new image is shorter. The state check after the write
    // catches both a failed open and a failed write.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

TempFolder::TempFolder() {
    std::random_device entropy;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so a clash just tries another
    // random name. Any other failure throws from the filesystem call.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("quillet-test-" + std::to_string(entropy()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
    // Uses the error_code overload so the destructor never throws, even if removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::roadFile() const {
    return roadFilePath(path_);
}

} // namespace quillet::testing
