#include "side_conversion.h"
#include "progress_run.h"
#include "record_errors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

namespace quillet {

namespace {

enum class Side { Left, Right };

// Where a record's last side field ends, counted from the record's start.
constexpr std::int64_t RecordSideEnd = layout::LastSideOffset + layout::FieldSize;

constexpr std::uint32_t SignBit = 0x8000'0000u;

// The side is a template argument so that the per-field test is fixed at compile time.
template <Side target> constexpr bool wrongSide(float value) {
    return target == Side::Left ? value > 0 : value < 0;
}

template <Side target> inline void convertField(RoadFile& file, std::int32_t position) {
    const float value = file.ReadFloat32(position);
    if (wrongSide<target>(value))
        file.WriteFloat32(position, value * -1.0f); // exact: cannot overflow
}

// A record's side fields in eight 16-byte loads: each group's four fields, 8 bytes apart,
// are the odd lanes of the 32 bytes from 4 bytes before the group (starting there keeps the
// last group's load inside the record). Vector extensions, so that the compiler picks the
// platform's own vector instructions.
using LaneFloats = float __attribute__((vector_size(16)));
using LaneBits = std::uint32_t __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));
constexpr std::int32_t GroupLoadLead = 4;
constexpr std::size_t LoadsPerGroup = 2;
constexpr std::size_t LoadCount = layout::SideGroupCount * LoadsPerGroup;
constexpr LaneMask FieldLanes = {0, -1, 0, -1};

constexpr std::size_t loadStart(std::size_t load) {
    return layout::FirstSideOffset + layout::SideGroupStride * (load / LoadsPerGroup) -
           GroupLoadLead + sizeof(LaneBits) * (load % LoadsPerGroup);
}
static_assert(loadStart(1) + sizeof(LaneBits) ==
              layout::FirstSideOffset + layout::SideFieldStride * (layout::SideFieldsPerGroup - 1) +
                  layout::FieldSize);
static_assert(loadStart(LoadCount - 1) + sizeof(LaneBits) == RecordSideEnd);
// The lanes are the host's own floats: the file is little-endian, as are the hosts Quillet
// builds for.
static_assert(std::endian::native == std::endian::little);

template <Side target> inline LaneMask wrongLanes(LaneBits bits) {
    const auto values = std::bit_cast<LaneFloats>(bits);
    const LaneMask wrong = target == Side::Left ? values > 0 : values < 0;
    return wrong & FieldLanes;
}

// Whether every field of a record has the sign of the side asked for (right-hand: no sign bit
// set; left-hand: every one set), so that none can need a flip. Most records of a file pass:
// the test is free of branches and stays in registers.
template <Side target> inline bool allOfTheSide(const std::byte* record) {
    LaneBits signs = target == Side::Left ? ~LaneBits{} : LaneBits{};
#pragma GCC unroll 8
    for (std::size_t load = 0; load < LoadCount; ++load) {
        LaneBits bits;
        std::memcpy(&bits, record + loadStart(load), sizeof(bits));
        signs = target == Side::Left ? signs & bits : signs | bits;
    }
    signs &= std::bit_cast<LaneBits>(FieldLanes) & SignBit;
    std::array<std::uint64_t, sizeof(LaneBits) / sizeof(std::uint64_t)> words;
    std::memcpy(words.data(), &signs, sizeof(signs));
    const std::uint64_t fieldSigns = std::uint64_t{SignBit} << 32;
    return target == Side::Left ? (words[0] & words[1]) == fieldSigns : (words[0] | words[1]) == 0;
}

// The sixteen fields of one record that lies wholly inside the file: those of the wrong side
// are flipped, and the record is changed in the block only when one of them is; returns
// whether it was. Records come in long runs of one kind: after a record that changed, the
// next one most likely changes too, and the test of the signs alone would be wasted.
template <Side target>
inline bool convertRecord(RoadFile& file, std::span<const std::byte> record, bool likelyChanges) {
    if (!likelyChanges && allOfTheSide<target>(record.data()))
        return false;
    std::array<LaneBits, LoadCount> flipped;
    LaneMask anyWrong{};
#pragma GCC unroll 8
    for (std::size_t load = 0; load < LoadCount; ++load) {
        std::memcpy(&flipped[load], record.data() + loadStart(load), sizeof(LaneBits));
        const LaneMask wrong = wrongLanes<target>(flipped[load]);
        anyWrong |= wrong;
        // Exact: a flip is v × −1 for every value the test lets through (no zero, no NaN).
        flipped[load] ^= std::bit_cast<LaneBits>(wrong) & SignBit;
    }
    std::array<std::uint64_t, sizeof(LaneMask) / sizeof(std::uint64_t)> words;
    std::memcpy(words.data(), &anyWrong, sizeof(anyWrong));
    if ((words[0] | words[1]) == 0)
        return false;
    std::byte* changed = file.Writable(record).data();
    // The even lanes belong to other fields and go back as they were.
#pragma GCC unroll 8
    for (std::size_t load = 0; load < LoadCount; ++load)
        std::memcpy(changed + loadStart(load), &flipped[load], sizeof(LaneBits));
    return true;
}

// A record that the end of the file cuts: a field cut by the end, or past it, is never
// written, so that the file does not grow.
template <Side target>
void convertCutRecord(RoadFile& file, std::int32_t recordPosition, std::int64_t fileLength) {
    for (const std::int32_t offset : layout::SideFieldOffsets)
        if (std::int64_t{recordPosition} + offset - 1 + layout::FieldSize <= fileLength)
            convertField<target>(file, recordPosition + offset);
}

template <Side target>
void convertSide(const RoadLocation& location, ProgressSink& progress,
                 const std::function<void()>& beep) {
    RoadFile file(location);
    const std::int32_t count = file.ReadInt32(layout::PrimaryCountPosition);
    const auto lastRecord = layout::toPosition(std::int64_t{count} - 1);
    // Every position the pass will touch is checked before anything is written, so a
    // damaged count fails here and not half-way through the file.
    if (!lastRecord ||
        (count > 0 && !layout::primaryFieldPosition(*lastRecord, layout::LastSideOffset)))
        throw tooManyRecords(file, "primary", count);

    const std::int64_t fileLength = file.length();
    const std::string sideName = target == Side::Left ? "left-hand" : "right-hand";
    progress.SetMax(static_cast<float>(*lastRecord));
    progress.SetValue(0);
    try {
        std::int32_t record = 0;
        while (record < count) {
            // Cannot overflow: the last record's last field was checked above.
            const std::int32_t recordPosition =
                layout::PrimaryTableOffset + 1 + layout::PrimaryRecordSize * record;
            // Records from this one on whose side fields all lie inside the file.
            const std::int64_t room = fileLength - (recordPosition - 1) - RecordSideEnd;
            const std::int64_t wholeInFile = room < 0 ? 0 : room / layout::PrimaryRecordSize + 1;
            if (recordPosition - 1 >= fileLength) {
                // Past the end there is nothing to convert; only the progress goes on.
                reportEach(progress, record, count);
                break;
            }
            if (wholeInFile == 0) {
                progress.SetValue(static_cast<float>(record));
                convertCutRecord<target>(file, recordPosition, fileLength);
                ++record;
                continue;
            }
            const std::span<const std::byte> run = file.Records(
                recordPosition, layout::PrimaryRecordSize,
                static_cast<std::int32_t>(std::min<std::int64_t>(count - record, wholeInFile)));
            bool changing = false;
            for (std::size_t start = 0; start < run.size();
                 start += layout::PrimaryRecordSize, ++record) {
                progress.SetValue(static_cast<float>(record));
                changing = convertRecord<target>(
                    file, run.subspan(start, layout::PrimaryRecordSize), changing);
            }
        }
        file.close();
    } catch (const RoadError& error) {
        if (!error.writtenBefore())
            throw;
        const std::int64_t done = recordsWrittenBefore(
            *error.writtenBefore(), layout::PrimaryTableOffset + layout::LastSideOffset,
            layout::PrimaryRecordSize, count);
        throw withProgress(error, "The first " + std::to_string(done) + " of " +
                                      std::to_string(count) + " records were converted to " +
                                      sideName +
                                      " drive; the rest were not, or only in part. Choose the "
                                      "side again once the cause is fixed to finish.");
    }
    progress.SetValue(0);
    beep();
}

} // namespace

void ConvertToLeftHand(const RoadLocation& location, ProgressSink& progress,
                       const std::function<void()>& beep) {
    convertSide<Side::Left>(location, progress, beep);
}

void ConvertToRightHand(const RoadLocation& location, ProgressSink& progress,
                        const std::function<void()>& beep) {
    convertSide<Side::Right>(location, progress, beep);
}

} // namespace quillet
