#pragma once

// The side fields of whole records, tested and flipped a vector at a time. Built twice: for
// every x86-64 processor, in 16-byte vectors (side_conversion.cpp), and for those with AVX2,
// in 32-byte vectors (side_conversion_wide.cpp), which halves the instructions a record takes;
// the conversion picks one at run time.

#include "editor_interfaces.h"
#include "road_file.h"
#include "road_layout.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace quillet::side_records {

enum class Side { Left, Right };

// Converts the whole records of `run`, the first of which is record `record`, reporting each;
// returns the record after the run.
using RunConverter = std::int32_t (*)(RoadFile& file, ProgressSink& progress,
                                      std::span<const std::byte> run, std::int32_t record);

// The 32-byte build, for processors with AVX2 only.
RunConverter wideRunConverter(Side target);

// Internal linkage: the two builds of what follows differ in their instructions, and the
// linker must never take one build's copy for the other's.
namespace {

constexpr std::uint32_t SignBit = 0x8000'0000u;

// Each group's four fields, 8 bytes apart, are the odd lanes of the 32 bytes from 4 bytes
// before the group (starting there keeps the last group's load inside the record): two
// 16-byte loads or one 32-byte load. Vector extensions, so that the compiler picks the
// build's own vector instructions.
// (Spelled out per size: the compiler takes no vector size from a template argument.)
template <std::size_t Lanes> struct VectorTypes;
template <> struct VectorTypes<4> {
    using Floats = float __attribute__((vector_size(16)));
    using Bits = std::uint32_t __attribute__((vector_size(16)));
    using Mask = std::int32_t __attribute__((vector_size(16)));
};
template <> struct VectorTypes<8> {
    using Floats = float __attribute__((vector_size(32)));
    using Bits = std::uint32_t __attribute__((vector_size(32)));
    using Mask = std::int32_t __attribute__((vector_size(32)));
};

template <std::size_t Lanes> struct SideLanes {
    using Floats = typename VectorTypes<Lanes>::Floats;
    using Bits = typename VectorTypes<Lanes>::Bits;
    using Mask = typename VectorTypes<Lanes>::Mask;
    using Words = std::array<std::uint64_t, sizeof(Bits) / sizeof(std::uint64_t)>;

    static constexpr std::int32_t GroupLead = 4;
    static constexpr std::size_t GroupBytes = 32;
    static constexpr std::size_t LoadsPerGroup = GroupBytes / sizeof(Bits);
    static constexpr std::size_t LoadCount = layout::SideGroupCount * LoadsPerGroup;

    static constexpr std::size_t loadStart(std::size_t load) {
        return layout::FirstSideOffset + layout::SideGroupStride * (load / LoadsPerGroup) -
               GroupLead + sizeof(Bits) * (load % LoadsPerGroup);
    }
    static_assert(loadStart(LoadsPerGroup - 1) + sizeof(Bits) ==
                  layout::FirstSideOffset +
                      layout::SideFieldStride * (layout::SideFieldsPerGroup - 1) +
                      layout::FieldSize);
    static_assert(loadStart(LoadCount - 1) + sizeof(Bits) ==
                  layout::LastSideOffset + layout::FieldSize);

    // The odd lanes, which hold the fields; the even ones belong to other fields.
    static Mask fieldLanes() {
        Mask lanes{};
        for (std::size_t lane = 1; lane < Lanes; lane += 2)
            lanes[lane] = -1;
        return lanes;
    }
    static Bits load(const std::byte* record, std::size_t load) {
        Bits bits;
        std::memcpy(&bits, record + loadStart(load), sizeof(bits));
        return bits;
    }
    static Words words(Bits bits) { return std::bit_cast<Words>(bits); }
};
// The lanes are the host's own floats: the file is little-endian, as are the hosts Quillet
// builds for.
static_assert(std::endian::native == std::endian::little);

template <Side target, std::size_t Lanes>
inline typename SideLanes<Lanes>::Mask wrongLanes(typename SideLanes<Lanes>::Bits bits) {
    using V = SideLanes<Lanes>;
    const auto values = std::bit_cast<typename V::Floats>(bits);
    const typename V::Mask wrong = target == Side::Left ? values > 0 : values < 0;
    return wrong & V::fieldLanes();
}

template <std::size_t Lanes> inline bool noLane(typename SideLanes<Lanes>::Mask lanes) {
    std::uint64_t any = 0;
    for (const std::uint64_t word :
         SideLanes<Lanes>::words(std::bit_cast<typename SideLanes<Lanes>::Bits>(lanes)))
        any |= word;
    return any == 0;
}

// Whether every field of a record has the sign of the side asked for (right-hand: no sign bit
// set; left-hand: every one set), so that none can need a flip. Most records of a file pass:
// the test is free of branches and stays in registers.
template <Side target, std::size_t Lanes> inline bool allOfTheSide(const std::byte* record) {
    using V = SideLanes<Lanes>;
    typename V::Bits signs = target == Side::Left ? ~typename V::Bits{} : typename V::Bits{};
#pragma GCC unroll 8
    for (std::size_t load = 0; load < V::LoadCount; ++load)
        signs =
            target == Side::Left ? signs & V::load(record, load) : signs | V::load(record, load);
    signs &= std::bit_cast<typename V::Bits>(V::fieldLanes()) & SignBit;
    const std::uint64_t fieldSigns = std::uint64_t{SignBit} << 32;
    std::uint64_t all = fieldSigns;
    std::uint64_t any = 0;
    for (const std::uint64_t word : V::words(signs)) {
        all &= word;
        any |= word;
    }
    return target == Side::Left ? all == fieldSigns : any == 0;
}

template <Side target, std::size_t Lanes> inline bool anyWrongField(const std::byte* record) {
    using V = SideLanes<Lanes>;
    typename V::Mask anyWrong{};
#pragma GCC unroll 8
    for (std::size_t load = 0; load < V::LoadCount; ++load)
        anyWrong |= wrongLanes<target, Lanes>(V::load(record, load));
    return !noLane<Lanes>(anyWrong);
}

// Flips the fields of the wrong side in place, in one pass; returns whether any was.
template <Side target, std::size_t Lanes> inline bool flipWrongFields(std::byte* record) {
    using V = SideLanes<Lanes>;
    typename V::Mask anyWrong{};
#pragma GCC unroll 8
    for (std::size_t load = 0; load < V::LoadCount; ++load) {
        typename V::Bits bits = V::load(record, load);
        const typename V::Mask wrong = wrongLanes<target, Lanes>(bits);
        anyWrong |= wrong;
        // Exact: a flip is v × −1 for every value the test lets through (no zero, no NaN).
        bits ^= std::bit_cast<typename V::Bits>(wrong) & SignBit;
        std::memcpy(record + V::loadStart(load), &bits, sizeof(bits));
    }
    return !noLane<Lanes>(anyWrong);
}

// The sixteen fields of one record that lies wholly inside the file: those of the wrong side
// are flipped; returns whether any was. Records come in long runs of one kind: after a record
// that changed, the next one most likely changes too, and is flipped in one pass (its bytes
// go back to the file whether or not they changed, which leaves them as they are). Otherwise
// the record is asked for as changed only once a field is known to need it, so that a
// read-only file with nothing to flip is never refused.
template <Side target, std::size_t Lanes>
inline bool convertRecord(RoadFile& file, std::span<const std::byte> record, bool likelyChanges) {
    if (!likelyChanges && (allOfTheSide<target, Lanes>(record.data()) ||
                           !anyWrongField<target, Lanes>(record.data())))
        return false;
    return flipWrongFields<target, Lanes>(file.Writable(record).data());
}

template <Side target, std::size_t Lanes>
std::int32_t convertRun(RoadFile& file, ProgressSink& progress, std::span<const std::byte> run,
                        std::int32_t record) {
    bool changing = false;
    for (std::size_t start = 0; start < run.size(); start += layout::PrimaryRecordSize) {
        progress.SetValue(static_cast<float>(record++));
        changing = convertRecord<target, Lanes>(file, run.subspan(start, layout::PrimaryRecordSize),
                                                changing);
    }
    return record;
}

} // namespace
} // namespace quillet::side_records
