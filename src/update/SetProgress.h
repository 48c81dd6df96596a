// The share of the progress bar that the update pass spends on one file set.
// The immediate action adds kTicksPerSet to the script's total for each set
// it hands on (the files are found only at run time); the pass spreads a
// set's ticks evenly over the files it finds, so that the ticks of a set add
// up to kTicksPerSet whatever its number of files.
#pragma once

#include <cstddef>

namespace morvane {

constexpr int kTicksPerSet = 100000;

class SetProgress {
  public:
    explicit SetProgress(std::size_t fileCount) : count_(fileCount) {}

    // The ticks of the next file; 0 past the last.
    int NextFile();
    // The ticks no file has spent yet (all of them for a set without files),
    // after which nothing is left.
    int Rest();

  private:
    // The ticks spent after `files` files.
    int SpentAfter(std::size_t files) const;

    const std::size_t count_;
    std::size_t done_ = 0;
    int spent_ = 0;
};

}  // namespace morvane
