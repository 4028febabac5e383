// The UTF-16 code units that the filing service accepts in a text: 23
// inclusive ranges, and a bit set built from them at compile time so that
// a test per code unit is one lookup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovrel {

// A constant table: any thread may read it.
struct KlvCharRange {
    char16_t first;
    char16_t last;

    static constexpr size_t kCount = 23;
    static const std::array<KlvCharRange, kCount>& Table();
    static bool Accepts(char16_t unit);
};

namespace klvdetail {

inline constexpr std::array<KlvCharRange, KlvCharRange::kCount> kRanges{{
    {0x0009, 0x0009},  // horizontal tab
    {0x000A, 0x000A},  // line feed
    {0x000D, 0x000D},  // carriage return
    {0x0020, 0x007E},  // printable Basic Latin
    {0x00A0, 0x00FF},  // Latin-1 Supplement
    {0x0370, 0x03FF},  // Greek and Coptic
    {0x0400, 0x04FF},  // Cyrillic
    {0x2000, 0x206F},  // General Punctuation
    {0x2150, 0x218F},  // Number Forms
    {0x2190, 0x21FF},  // Arrows
    {0x2200, 0x22FF},  // Mathematical Operators
    {0x2460, 0x24FF},  // Enclosed Alphanumerics
    {0x2500, 0x257F},  // Box Drawing
    {0x25A0, 0x25FF},  // Geometric Shapes
    {0x3000, 0x303F},  // CJK Symbols and Punctuation
    {0x3040, 0x309F},  // Hiragana
    {0x30A0, 0x30FF},  // Katakana
    {0x3200, 0x32FF},  // Enclosed CJK Letters and Months
    {0x3300, 0x33FF},  // CJK Compatibility
    {0x4E00, 0x9FFF},  // CJK Unified Ideographs
    {0xF900, 0xFAFF},  // CJK Compatibility Ideographs
    {0xFF00, 0xFF65},  // full-width forms, half-width CJK punctuation
    {0xFFA0, 0xFFEF},  // half-width Hangul, full-width symbol variants
}};

using Bits = std::array<uint64_t, 65536 / 64>;

constexpr Bits BuildBits() {
    Bits bits{};
    for (const KlvCharRange& r : kRanges) {
        for (uint32_t u = r.first; u <= r.last; ++u)
            bits[u >> 6] |= uint64_t{1} << (u & 63);
    }
    return bits;
}

inline constexpr Bits kBits = BuildBits();

}  // namespace klvdetail

inline const std::array<KlvCharRange, KlvCharRange::kCount>& KlvCharRange::Table() {
    return klvdetail::kRanges;
}

inline bool KlvCharRange::Accepts(char16_t unit) {
    return (klvdetail::kBits[unit >> 6] >> (unit & 63)) & 1;
}

}  // namespace tovrel
