#include "update/SetProgress.h"

#include <cstdint>

namespace morvane {

int SetProgress::SpentAfter(std::size_t files) const {
    if (count_ == 0) return 0;
    // In 64 bits: the product overflows 32 for sets of over 21474 files.
    return static_cast<int>(static_cast<std::uint64_t>(kTicksPerSet) * files / count_);
}

int SetProgress::NextFile() {
    if (done_ >= count_) return 0;
    ++done_;
    const int ticks = SpentAfter(done_) - spent_;
    spent_ += ticks;
    return ticks;
}

int SetProgress::Rest() {
    const int ticks = kTicksPerSet - spent_;
    spent_ = kTicksPerSet;
    done_ = count_;
    return ticks;
}

}  // namespace morvane
