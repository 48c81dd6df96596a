#include "lint/SizeChecks.h"

#include <cstdint>
#include <string>

#include "actiondata/ActionDataSchema.h"
#include "lint/FindingKinds.h"

namespace morvane::tool {
namespace {

// Files past this many bytes are more than a set whose rules hold the whole
// text can be sure of: the text and a rule's result beside it take some
// hundreds of MB of a 32-bit process.
constexpr std::uint64_t kLargestHeldWhole = 100000000;
// From this size on a file's size is more than a 32-bit size can tell.
constexpr std::uint64_t kTooLargeForAnyRule = 0xFFFFFFFFull;

std::wstring Megabytes(std::uint64_t bytes) { return std::to_wstring(bytes / 1000000) + L" MB"; }

}  // namespace

std::vector<Finding> CheckFileSizes(const PackageFacts& package) {
    std::vector<Finding> findings;
    for (const SetFacts& set : package.sets) {
        const auto run = package.packageRuns.find(set.key);
        if (run == package.packageRuns.end()) continue;
        for (const auto& [file, bytes] : run->second.bytes) {
            if (bytes >= kTooLargeForAnyRule) {
                findings.push_back(
                    {Findings::FileTooLargeForAnyRule, kSetTable, set.key,
                     L"the package's file \"" + file + L"\" has " + Megabytes(bytes) +
                         L": no rule can change a file of 4 GiB or more, so the installation "
                         L"leaves it as it is (4142); keep it out of the set"});
            } else if (bytes > kLargestHeldWhole && !run->second.takesPieces) {
                findings.push_back(
                    {Findings::FileTooLargeToHold, kSetTable, set.key,
                     L"the package's file \"" + file + L"\" has " + Megabytes(bytes) +
                         L", and a rule of the set (a regular expression, a path rule, or \"$`\" "
                         L"or \"$'\" in ReplacePattern) needs its whole text in memory: the "
                         L"installation may refuse it as too large (4142, 4143); give the set "
                         L"only plain-text and content rules, which go through a file of any "
                         L"size below 4 GiB a piece at a time"});
            }
        }
    }
    return findings;
}

}  // namespace morvane::tool
