#include "matcher/LiteralSearch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {
namespace {

constexpr std::size_t kNone = std::wstring::npos;
// Units of a block whose folding is looked at whole.
constexpr unsigned long kBlockUnits = 256;

unsigned long BlockOf(wchar_t unit) { return static_cast<unsigned long>(unit) / kBlockUnits; }

#if defined(__SSE2__)
constexpr std::size_t kLanes = sizeof(__m128i) / sizeof(wchar_t);
// The bits of one unit's lane in a byte mask.
constexpr int kLaneBits = (1 << sizeof(wchar_t)) - 1;

__m128i Splat(unsigned long value) {
    if constexpr (sizeof(wchar_t) == 2) {
        return _mm_set1_epi16(static_cast<short>(value));
    } else {
        return _mm_set1_epi32(static_cast<int>(value));
    }
}

__m128i EqualUnits(__m128i a, __m128i b) {
    if constexpr (sizeof(wchar_t) == 2) {
        return _mm_cmpeq_epi16(a, b);
    } else {
        return _mm_cmpeq_epi32(a, b);
    }
}

__m128i BlocksOf(__m128i units) {
    if constexpr (sizeof(wchar_t) == 2) {
        return _mm_srli_epi16(units, 8);
    } else {
        return _mm_srli_epi32(units, 8);
    }
}
#endif

}  // namespace

LiteralSearch::LiteralSearch(const std::wstring& literal, bool matchCase, const CaseTable& table)
    : literal_(literal), matchCase_(matchCase), table_(table) {
    if (matchCase_) {
        starts_[0] = literal_[0];
        startCount_ = 1;
        allBlocksKnown_ = true;
        return;
    }
    FindStarts();
}

// Looks at the first block (where most units of most texts lie) and the
// block of the first unit (which holds its uppercase too, for nearly every
// letter), and keeps every unit there that folds to the first unit. A unit
// of any other block may fold to it too (U+0178 folds to U+00FF), so such
// units stay candidates. Should more units fold to it than there is room
// for, every unit is a candidate.
void LiteralSearch::FindStarts() {
    const wchar_t first = literal_[0];
    knownBlocks_[knownBlockCount_++] = 0;
    if (BlockOf(first) != 0) knownBlocks_[knownBlockCount_++] = BlockOf(first);
    for (std::size_t b = 0; b < knownBlockCount_; ++b) {
        for (unsigned long i = 0; i < kBlockUnits; ++i) {
            const auto unit = static_cast<wchar_t>(knownBlocks_[b] * kBlockUnits + i);
            if (table_.Lower(unit) != first) continue;
            if (startCount_ == kMostStarts) {
                startCount_ = 0;
                knownBlockCount_ = 0;
                return;
            }
            starts_[startCount_++] = unit;
        }
    }
}

bool LiteralSearch::MayStartAt(wchar_t unit) const {
    for (std::size_t i = 0; i < startCount_; ++i) {
        if (starts_[i] == unit) return true;
    }
    if (allBlocksKnown_) return false;
    const unsigned long block = BlockOf(unit);
    for (std::size_t i = 0; i < knownBlockCount_; ++i) {
        if (knownBlocks_[i] == block) return false;
    }
    return true;
}

bool LiteralSearch::MatchesAt(const wchar_t* at) const {
    const std::size_t length = literal_.size();
    if (matchCase_) return literal_.compare(0, length, at, length) == 0;
    for (std::size_t k = 0; k < length; ++k) {
        if (table_.Lower(at[k]) != literal_[k]) return false;
    }
    return true;
}

std::size_t LiteralSearch::FindUnitByUnit(const wchar_t* text, std::size_t count,
                                          std::size_t from) const {
    const std::size_t length = literal_.size();
    for (std::size_t at = from; at < count && length <= count - at; ++at) {
        if (MatchesAt(text + at)) return at;
    }
    return kNone;
}

std::size_t LiteralSearch::Find(const wchar_t* text, std::size_t count, std::size_t from) const {
    const std::size_t length = literal_.size();
    if (from >= count || length > count - from) return kNone;
    const std::size_t ends = count - length + 1;  // places where a match may begin
    std::size_t at = from;
#if defined(__SSE2__)
    __m128i starts[kMostStarts];
    for (std::size_t i = 0; i < startCount_; ++i) starts[i] = Splat(starts_[i]);
    __m128i blocks[kMostKnownBlocks];
    for (std::size_t i = 0; i < knownBlockCount_; ++i) blocks[i] = Splat(knownBlocks_[i]);
    const __m128i none = _mm_setzero_si128();
    const __m128i all = _mm_cmpeq_epi32(none, none);
    for (; ends - at >= kLanes; at += kLanes) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        __m128i candidates = none;
        for (std::size_t i = 0; i < startCount_; ++i) {
            candidates = _mm_or_si128(candidates, EqualUnits(units, starts[i]));
        }
        if (!allBlocksKnown_) {
            const __m128i unitBlocks = BlocksOf(units);
            __m128i known = none;
            for (std::size_t i = 0; i < knownBlockCount_; ++i) {
                known = _mm_or_si128(known, EqualUnits(unitBlocks, blocks[i]));
            }
            candidates = _mm_or_si128(candidates, _mm_andnot_si128(known, all));
        }
        for (int mask = _mm_movemask_epi8(candidates); mask != 0;) {
            const int byte = __builtin_ctz(static_cast<unsigned>(mask));
            const std::size_t candidate = at + static_cast<std::size_t>(byte) / sizeof(wchar_t);
            if (MatchesAt(text + candidate)) return candidate;
            mask &= ~(kLaneBits << byte);
        }
    }
#endif
    for (; at < ends; ++at) {
        if (MayStartAt(text[at]) && MatchesAt(text + at)) return at;
    }
    return kNone;
}

}  // namespace morvane
