#pragma once

// The side fields of whole records, tested and flipped 16 bytes at a time. (A second build in
// 32-byte AVX2 vectors was no faster in a real pass, so there is one.)

#include "editor_interfaces.h"
#include "road_file.h"
#include "road_layout.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace quillet::side_records {

constexpr std::uint32_t SignBit = 0x8000'0000u;

// Vector extensions, so that the compiler picks the processor's vector instructions.
using Floats = float __attribute__((vector_size(16)));
using Bits = std::uint32_t __attribute__((vector_size(16)));
using Mask = std::int32_t __attribute__((vector_size(16)));

// Each group's four fields, 8 bytes apart, are the odd lanes of the 32 bytes from 4 bytes
// before the group (starting there keeps the last group's load inside the record): two
// 16-byte loads.
constexpr std::int32_t GroupLead = 4;
constexpr std::size_t GroupBytes = 32;
constexpr std::size_t LoadsPerGroup = GroupBytes / sizeof(Bits);
constexpr std::size_t LoadCount = layout::SideGroupCount * LoadsPerGroup;

constexpr std::size_t loadStart(std::size_t load) {
    return layout::FirstSideOffset + layout::SideGroupStride * (load / LoadsPerGroup) - GroupLead +
           sizeof(Bits) * (load % LoadsPerGroup);
}
static_assert(loadStart(LoadsPerGroup - 1) + sizeof(Bits) ==
              layout::FirstSideOffset + layout::SideFieldStride * (layout::SideFieldsPerGroup - 1) +
                  layout::FieldSize);
static_assert(loadStart(LoadCount - 1) + sizeof(Bits) ==
              layout::LastSideOffset + layout::FieldSize);

// The odd lanes, which hold the fields; the even ones belong to other fields.
constexpr Mask FieldLanes = {0, -1, 0, -1};

inline Bits load(const std::byte* record, std::size_t load) {
    Bits bits;
    std::memcpy(&bits, record + loadStart(load), sizeof(bits));
    return bits;
}
// The lanes are the host's own floats: the file is little-endian, as are the hosts Quillet
// builds for.
static_assert(std::endian::native == std::endian::little);

template <DriveSide target> inline Mask wrongLanes(Bits bits) {
    const auto values = std::bit_cast<Floats>(bits);
    const Mask wrong = target == DriveSide::Left ? values > 0 : values < 0;
    return wrong & FieldLanes;
}

// The OR of every lane, folded in halves within the vector registers (through memory, the
// compiler's way with an array of words, it costs a store and reloads a record).
inline std::uint32_t orOfLanes(Bits bits) {
    const Bits pairs = bits | __builtin_shufflevector(bits, bits, 2, 3, 0, 1);
    return (pairs | __builtin_shufflevector(pairs, pairs, 1, 0, 3, 2))[0];
}

// Whether a record has a field of the wrong side; free of branches, in registers.
template <DriveSide target> inline bool anyWrongField(const std::byte* record) {
    Mask anyWrong{};
#pragma GCC unroll 8
    for (std::size_t index = 0; index < LoadCount; ++index)
        anyWrong |= wrongLanes<target>(load(record, index));
    return orOfLanes(std::bit_cast<Bits>(anyWrong)) != 0;
}

// Flips the fields of the wrong side in place, in one pass.
template <DriveSide target> inline void flipWrongFields(std::byte* record) {
#pragma GCC unroll 8
    for (std::size_t index = 0; index < LoadCount; ++index) {
        Bits bits = load(record, index);
        const Mask wrong = wrongLanes<target>(bits);
        // Exact: a flip is v × −1 for every value the test lets through (no zero, no NaN).
        bits ^= std::bit_cast<Bits>(wrong) & SignBit;
        std::memcpy(record + loadStart(index), &bits, sizeof(bits));
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) inline void clearUpperHalves() {
    __builtin_ia32_vzeroupper();
}
#endif

// The loops below are 16-byte vector code. Code run before them, a window's painting above
// all, may leave the upper halves of 32- or 64-byte vector registers in use, which slows them
// on AMD and Intel alike: cleared, where the processor has them at all.
inline void clearVectorUpperHalves() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        clearUpperHalves();
#endif
}

// Converts the whole records of `records`; returns the bytes that go back to the file.
template <DriveSide target>
std::span<const std::byte> convertRecords(std::span<std::byte> records) {
    clearVectorUpperHalves();
    constexpr auto recordSize = static_cast<std::size_t>(layout::PrimaryRecordSize);
    // Until a record needs a flip, the records are only read: a file with nothing to flip is
    // never written, nor refused when it is read-only.
    std::size_t first = 0;
    while (first < records.size() && !anyWrongField<target>(records.data() + first))
        first += recordSize;
    // From there on, records come in long runs of one kind: each is flipped in one pass, and
    // the rest of the block goes back to the file whether or not it changed, which leaves
    // what did not as it was.
    for (std::size_t start = first; start < records.size(); start += recordSize)
        flipWrongFields<target>(records.data() + start);
    return records.subspan(first);
}

} // namespace quillet::side_records
