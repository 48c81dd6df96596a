/*
 * Measures leading ASCII, widens and narrows it, and turns UTF-16 bytes of either order into units
 * and back. The loops in unit_by_unit define the results. With SSE2 the functions outside that
 * namespace take whole blocks of 8 or 16 elements and leave the remainder to those loops; without
 * it they pass everything on. No state is kept, and both ways give the same output, so a change to
 * one needs the same change in the other.
 */
#include "text/VectorText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

namespace unit_by_unit {

std::size_t AsciiBytesAtStart(const unsigned char* bytes, std::size_t count) {
    std::size_t i = 0;
    while (i < count && bytes[i] < 0x80) ++i;
    return i;
}

std::size_t AsciiUnitsAtStart(const wchar_t* units, std::size_t count) {
    std::size_t i = 0;
    while (i < count && static_cast<unsigned long>(units[i]) < 0x80) ++i;
    return i;
}

void WidenAscii(const unsigned char* bytes, std::size_t count, wchar_t* units) {
    for (std::size_t i = 0; i < count; ++i) units[i] = static_cast<wchar_t>(bytes[i]);
}

void NarrowAscii(const wchar_t* units, std::size_t count, unsigned char* bytes) {
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(units[i]);
}

void UnitsFromUtf16(const unsigned char* bytes, std::size_t count, bool highByteFirst,
                    wchar_t* units) {
    // `count` is in units, so 2 * count bytes are read. With the high byte first, 0x12 0x34 gives
    // 0x12 * 256 + 0x34 = 0x1234; otherwise 0x3412.
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned first = bytes[2 * i];
        const unsigned second = bytes[2 * i + 1];
        units[i] =
            static_cast<wchar_t>(highByteFirst ? first * 256 + second : first + second * 256);
    }
}

void Utf16FromUnits(const wchar_t* units, std::size_t count, bool highByteFirst,
                    unsigned char* bytes) {
    for (std::size_t i = 0; i < count; ++i) {
        // Where wchar_t has 32 bits, whatever lies above the low 16 is dropped, as LoadUnits does
        // too.
        const unsigned u = static_cast<unsigned>(units[i]) & 0xFFFFu;
        const auto low = static_cast<unsigned char>(u & 0xFFu);
        const auto high = static_cast<unsigned char>(u >> 8);
        bytes[2 * i] = highByteFirst ? high : low;
        bytes[2 * i + 1] = highByteFirst ? low : high;
    }
}

}  // namespace unit_by_unit

#if defined(__SSE2__)
namespace {

// The unaligned form is needed: callers pass addresses at any offset into a text, and an aligned
// load would fault there.
__m128i Load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }

void Store(void* at, __m128i value) { _mm_storeu_si128(static_cast<__m128i*>(at), value); }

// Eight 16-bit lanes as the units they are (four and four where wchar_t has
// 32 bits).
void StoreUnits(wchar_t* units, __m128i lanes) {
    if constexpr (sizeof(wchar_t) == 2) {
        Store(units, lanes);
    } else {
        const __m128i zero = _mm_setzero_si128();
        // Interleaving with zero widens without a sign, so 0xD800 becomes 0x0000D800 and not a
        // negative number.
        Store(units, _mm_unpacklo_epi16(lanes, zero));
        Store(units + 4, _mm_unpackhi_epi16(lanes, zero));
    }
}

// Eight units as 16-bit lanes (their low 16 bits).
__m128i LoadUnits(const wchar_t* units) {
    if constexpr (sizeof(wchar_t) == 2) {
        return Load(units);
    } else {
        // Each unit's low half moved to the lane's bottom, then packed.
        const __m128i low = _mm_srai_epi32(_mm_slli_epi32(Load(units), 16), 16);
        const __m128i high = _mm_srai_epi32(_mm_slli_epi32(Load(units + 4), 16), 16);
        // The pack saturates signed 32-bit values, hence the arithmetic shifts before it: 0xFFFF
        // arrives as -1 and packs to 0xFFFF, where a plain 65535 would be clamped to 0x7FFF.
        return _mm_packs_epi32(low, high);
    }
}

__m128i SwapBytes(__m128i lanes) {
    // 0x1234 becomes 0x3400 | 0x0012 = 0x3412. The right shift has to be the logical one, or a
    // lane with its top bit set would smear ones over the upper byte.
    return _mm_or_si128(_mm_slli_epi16(lanes, 8), _mm_srli_epi16(lanes, 8));
}

// The units of eight lanes that are below 0x80, as a bit each.
int AsciiLanes(const wchar_t* units) {
    if constexpr (sizeof(wchar_t) == 2) {
        // A unit is below 0x80 when none of its bits above the seventh is set.
        const __m128i high = _mm_and_si128(Load(units), _mm_set1_epi16(static_cast<short>(0xFF80)));
        const __m128i ascii = _mm_cmpeq_epi16(high, _mm_setzero_si128());
        // A matching lane is all ones, which the signed pack keeps as the byte 0xFF, so bit n of
        // the result stands for unit n.
        return _mm_movemask_epi8(_mm_packs_epi16(ascii, _mm_setzero_si128())) & 0xFF;
    } else {
        // All 32 bits are tested here, since a unit such as 0x10041 would pass for ASCII by its
        // low half.
        const __m128i mask = _mm_set1_epi32(static_cast<int>(0xFFFFFF80u));
        const __m128i low = _mm_cmpeq_epi32(_mm_and_si128(Load(units), mask), _mm_setzero_si128());
        const __m128i high =
            _mm_cmpeq_epi32(_mm_and_si128(Load(units + 4), mask), _mm_setzero_si128());
        const __m128i packed = _mm_packs_epi32(low, high);
        return _mm_movemask_epi8(_mm_packs_epi16(packed, _mm_setzero_si128())) & 0xFF;
    }
}

}  // namespace

std::size_t AsciiBytesAtStart(const unsigned char* bytes, std::size_t count) {
    std::size_t i = 0;
    // Written as a subtraction because i never exceeds count, so it cannot wrap.
    for (; count - i >= 16; i += 16) {
        // Gathers the top bit of the sixteen bytes, set just for those from 0x80 up. If byte 5 is
        // the first such, the lowest set bit is 5 and i + 5 is returned. The count of trailing
        // zeros is undefined for 0, hence the test first.
        const int high = _mm_movemask_epi8(Load(bytes + i));
        if (high != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    }
    return i + unit_by_unit::AsciiBytesAtStart(bytes + i, count - i);
}

std::size_t AsciiUnitsAtStart(const wchar_t* units, std::size_t count) {
    std::size_t i = 0;
    for (; count - i >= 8; i += 8) {
        const int ascii = AsciiLanes(units + i);
        if (ascii != 0xFF) {
            // Inverted, the lowest set bit marks the first unit that is not ASCII: 0xF7 gives bit
            // 3.
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(~ascii)));
        }
    }
    return i + unit_by_unit::AsciiUnitsAtStart(units + i, count - i);
}

void WidenAscii(const unsigned char* bytes, std::size_t count, wchar_t* units) {
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; count - i >= 16; i += 16) {
        const __m128i sixteen = Load(bytes + i);
        StoreUnits(units + i, _mm_unpacklo_epi8(sixteen, zero));
        StoreUnits(units + i + 8, _mm_unpackhi_epi8(sixteen, zero));
    }
    unit_by_unit::WidenAscii(bytes + i, count - i, units + i);
}

void NarrowAscii(const wchar_t* units, std::size_t count, unsigned char* bytes) {
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    std::size_t i = 0;
    for (; count - i >= 16; i += 16) {
        // Without the mask the saturating pack would turn 0x0141 into 0xFF, while the plain loop
        // keeps its low byte, 0x41.
        const __m128i first = _mm_and_si128(LoadUnits(units + i), lowByte);
        const __m128i second = _mm_and_si128(LoadUnits(units + i + 8), lowByte);
        Store(bytes + i, _mm_packus_epi16(first, second));
    }
    unit_by_unit::NarrowAscii(units + i, count - i, bytes + i);
}

void UnitsFromUtf16(const unsigned char* bytes, std::size_t count, bool highByteFirst,
                    wchar_t* units) {
    std::size_t i = 0;
    for (; count - i >= 8; i += 8) {
        // x86 loads the lower address as the low byte, so text with the low byte first is already
        // right and only the other order is swapped.
        const __m128i lanes = Load(bytes + 2 * i);
        StoreUnits(units + i, highByteFirst ? SwapBytes(lanes) : lanes);
    }
    // For 19 units two rounds cover 16, and the loop does the last 3 from byte 32.
    unit_by_unit::UnitsFromUtf16(bytes + 2 * i, count - i, highByteFirst, units + i);
}

void Utf16FromUnits(const wchar_t* units, std::size_t count, bool highByteFirst,
                    unsigned char* bytes) {
    std::size_t i = 0;
    for (; count - i >= 8; i += 8) {
        const __m128i lanes = LoadUnits(units + i);
        Store(bytes + 2 * i, highByteFirst ? SwapBytes(lanes) : lanes);
    }
    unit_by_unit::Utf16FromUnits(units + i, count - i, highByteFirst, bytes + 2 * i);
}

#else

// Without SSE2 the public functions are the plain loops under another name.
std::size_t AsciiBytesAtStart(const unsigned char* bytes, std::size_t count) {
    return unit_by_unit::AsciiBytesAtStart(bytes, count);
}
std::size_t AsciiUnitsAtStart(const wchar_t* units, std::size_t count) {
    return unit_by_unit::AsciiUnitsAtStart(units, count);
}
void WidenAscii(const unsigned char* bytes, std::size_t count, wchar_t* units) {
    unit_by_unit::WidenAscii(bytes, count, units);
}
void NarrowAscii(const wchar_t* units, std::size_t count, unsigned char* bytes) {
    unit_by_unit::NarrowAscii(units, count, bytes);
}
void UnitsFromUtf16(const unsigned char* bytes, std::size_t count, bool highByteFirst,
                    wchar_t* units) {
    unit_by_unit::UnitsFromUtf16(bytes, count, highByteFirst, units);
}
void Utf16FromUnits(const wchar_t* units, std::size_t count, bool highByteFirst,
                    unsigned char* bytes) {
    unit_by_unit::Utf16FromUnits(units, count, highByteFirst, bytes);
}

#endif

}  // namespace morvane
