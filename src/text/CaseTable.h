// The lowercase and uppercase of UTF-16 code units, as the platform maps
// letter case (the same in every locale). Case-insensitive matching folds both
// sides through it, so that every letter of every script folds, not only the
// ASCII ones.
#pragma once

#include <array>
#include <memory>

namespace morvane {

// Raised by CaseTable when the platform refuses to map.
struct CaseMappingFailed {};

class CaseTable {
  public:
    CaseTable() = default;
    CaseTable(const CaseTable&) = delete;
    CaseTable& operator=(const CaseTable&) = delete;

    // The case of `c`. The platform (LCMapStringW in the invariant locale) is
    // asked once per block of 256 code units, when the block is first needed;
    // raises CaseMappingFailed when it refuses (the block is asked again
    // next time). A unit outside UTF-16 (only possible where wchar_t is
    // wider) is its own lowercase and uppercase. Not for use from two threads
    // at once.
    wchar_t Lower(wchar_t c) const { return Map(lower_, kLowercase, c); }
    wchar_t Upper(wchar_t c) const { return Map(upper_, kUppercase, c); }

  private:
    static constexpr unsigned long kBlockSize = 256;
    static constexpr unsigned long kBlocks = 0x10000 / kBlockSize;
    static constexpr int kLowercase = 0;
    static constexpr int kUppercase = 1;
    using Block = std::array<wchar_t, kBlockSize>;
    using Blocks = std::array<std::unique_ptr<Block>, kBlocks>;

    static wchar_t Map(Blocks& blocks, int direction, wchar_t c) {
        const auto unit = static_cast<unsigned long>(c);
        if (unit >= kBlocks * kBlockSize) return c;
        std::unique_ptr<Block>& block = blocks[unit / kBlockSize];
        if (!block) block = Load(direction, unit / kBlockSize);
        return (*block)[unit % kBlockSize];
    }
    static std::unique_ptr<Block> Load(int direction, unsigned long block);

    mutable Blocks lower_;
    mutable Blocks upper_;
};

}  // namespace morvane
