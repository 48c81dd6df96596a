// Finding a literal in a text, its letters folded through the case table
// unless the case must match. The text is scanned a vector of units at a time
// for the units that can begin a match (those the case table folds to the
// literal's first unit, and any unit of a block of the table that was not
// looked at); only there is the table consulted for the rest of the literal.
// A plain scan of every unit gives the same answers and is kept beside it,
// as the reference the vector scan is checked against.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "text/CaseTable.h"

namespace morvane {

class LiteralSearch {
  public:
    // `literal` must not be empty and, unless `matchCase`, be folded through
    // `table` already (each unit its lowercase). `table` must outlive this.
    // Raises CaseMappingFailed when the table cannot be loaded, and
    // std::bad_alloc.
    LiteralSearch(const std::wstring& literal, bool matchCase, const CaseTable& table);

    // The first place at or after `from` where the literal lies wholly in
    // the `count` units of `text`; npos when there is none. Raises
    // CaseMappingFailed as the table does.
    std::size_t Find(const wchar_t* text, std::size_t count, std::size_t from) const;

    // The same answer, found by looking at every unit in turn.
    std::size_t FindUnitByUnit(const wchar_t* text, std::size_t count, std::size_t from) const;

  private:
    // Units that fold to the literal's first unit, and blocks of the case
    // table in which every such unit is among them.
    static constexpr std::size_t kMostStarts = 8;
    static constexpr std::size_t kMostKnownBlocks = 2;

    bool MayStartAt(wchar_t unit) const;
    bool MatchesAt(const wchar_t* at) const;
    void FindStarts();

    std::wstring literal_;
    bool matchCase_;
    const CaseTable& table_;
    std::array<wchar_t, kMostStarts> starts_{};
    std::size_t startCount_ = 0;
    std::array<unsigned long, kMostKnownBlocks> knownBlocks_{};
    std::size_t knownBlockCount_ = 0;
    // Every block is known: only the start units can begin a match.
    bool allBlocksKnown_ = false;
};

}  // namespace morvane
