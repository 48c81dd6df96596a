#include "lint/SetOrder.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "actiondata/ActionDataSchema.h"
#include "actiondata/TableSerializer.h"
#include "filesystem/PathCompare.h"
#include "lint/FindingKinds.h"
#include "model/FileSet.h"

namespace morvane::tool {
namespace {

constexpr std::int32_t kPhases = SetOption::ApplyOnInstall | SetOption::ApplyOnUninstall;

// A set with its place in the table's order and the file it creates, if any.
struct PlacedSet {
    const SetFacts* facts;
    std::size_t tablePlace;
    bool creates;
};

// Whether the set creates its file at a first installation: it names one
// file to create, and in the pass over the package's files it dealt with
// one that is not the package's own (the package's are there before any set
// runs, whatever their order). Without that pass, every set that names a
// file to create is taken to create it.
bool Creates(const PackageFacts& package, const SetFacts& set) {
    std::vector<std::int32_t> options;
    for (const RuleFacts& rule : package.rules) {
        if (rule.set == set.key) options.push_back(rule.options);
    }
    if (!CreatesMissingFile(options)) return false;
    if (package.packageRuns.empty()) return true;
    const auto run = package.packageRuns.find(set.key);
    return run != package.packageRuns.end() && !run->second.onlyPackageFiles;
}

// Whether `name` matches the file mask `mask` (* any run, ? one character),
// letter case aside, as a folder search matches names.
bool MaskMatches(const std::wstring& mask, const std::wstring& name) {
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t star = std::wstring::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == L'*') {
            star = m++;
            resume = n;
        } else if (m < mask.size() && (mask[m] == L'?' || SamePath(std::wstring(1, mask[m]),
                                                                   std::wstring(1, name[n])))) {
            ++m;
            ++n;
        } else if (star != std::wstring::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == L'*') ++m;
    return m == mask.size();
}

// The folder a set's Directory names, as lint knows it before installing.
std::wstring FolderOf(const PackageFacts& package, const SetFacts& set) {
    const auto found = package.propertyValues.find(set.directory);
    return found == package.propertyValues.end() ? set.directory : found->second;
}

bool SameFolder(const PackageFacts& package, const SetFacts& a, const SetFacts& b) {
    return a.directory == b.directory || SamePath(FolderOf(package, a), FolderOf(package, b));
}

// Whether `set` finds the file `creator` creates when it is there.
bool FindsCreatedFile(const PackageFacts& package, const SetFacts& set, const SetFacts& creator) {
    return SameFolder(package, set, creator) && MaskMatches(set.fileName, creator.fileName) &&
           (set.excludedFileName.empty() || !MaskMatches(set.excludedFileName, creator.fileName));
}

// A file both sets' rules went through in the pass over the package's files.
std::wstring SharedPackageFile(const PackageFacts& package, const SetFacts& a, const SetFacts& b) {
    const auto runA = package.packageRuns.find(a.key);
    const auto runB = package.packageRuns.find(b.key);
    if (runA == package.packageRuns.end() || runB == package.packageRuns.end()) return {};
    for (const std::wstring& file : runA->second.files) {
        for (const std::wstring& other : runB->second.files) {
            if (SamePath(file, other)) return file;
        }
    }
    return {};
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

void CheckPair(const PackageFacts& package, const PlacedSet& first, const PlacedSet& later,
               std::vector<Finding>& out) {
    const SetFacts& a = *first.facts;
    const SetFacts& b = *later.facts;
    if ((a.options & b.options & kPhases) == 0) return;
    const std::wstring order =
        L"sets run in the order of their Key: " + a.key + L" before " + b.key;
    const bool reordered = later.tablePlace < first.tablePlace;
    const std::wstring before = reordered ? L"; earlier versions ran " + b.key +
                                                L" first, in the order the installer keeps the rows"
                                          : L"";
    std::wstring text;
    if (later.creates && FindsCreatedFile(package, a, b)) {
        text = L"set " + a.key + L" (FileName " + Quoted(a.fileName) +
               L") runs before this set, "
               L"which creates " +
               b.fileName + L" that it would change: " + order + L", so it finds no " + b.fileName +
               L" at a first installation" + before +
               L"; give the sets keys in the order they must run";
    } else if (first.creates && FindsCreatedFile(package, b, a) && reordered) {
        text = L"FileName " + Quoted(b.fileName) + L" matches " + a.fileName + L", which set " +
               a.key + L" creates: " + order + L", so this set now changes the created file" +
               before;
    } else if (reordered) {
        const std::wstring shared = SharedPackageFile(package, a, b);
        if (shared.empty()) return;
        text = L"set " + a.key + L" and this set both change " + shared + L": " + order + before +
               L"; check that the file ends as it should";
    } else {
        return;
    }
    out.push_back({Findings::SetOrderMatters, kSetTable, b.key, std::move(text)});
}

// The keys of the sets of `phase` that run, in the order they run.
std::vector<std::wstring> KeysInRunOrder(const PackageFacts& package, std::int32_t phase) {
    std::vector<std::wstring> keys;
    for (const SetFacts& set : package.sets) {
        if ((set.options & phase) != 0 && package.components.count(set.component) != 0) {
            keys.push_back(set.key);
        }
    }
    std::stable_sort(keys.begin(), keys.end(), KeyTextFirst);
    return keys;
}

std::wstring OrderLine(const wchar_t* phase, const std::vector<std::wstring>& keys) {
    std::wstring text = std::wstring(L"the ") + phase + L" runs ";
    if (keys.empty()) return text + L"no set";
    text += L"the sets in this order: ";
    for (std::size_t i = 0; i < keys.size(); ++i) text += (i == 0 ? L"" : L", ") + keys[i];
    return text;
}

}  // namespace

std::vector<std::wstring> SetRunOrderLines(const PackageFacts& package) {
    std::vector<std::wstring> lines{
        OrderLine(L"installation", KeysInRunOrder(package, SetOption::ApplyOnInstall))};
    const std::vector<std::wstring> removal = KeysInRunOrder(package, SetOption::ApplyOnUninstall);
    if (!removal.empty()) lines.push_back(OrderLine(L"removal", removal));
    return lines;
}

std::vector<Finding> CheckSetOrder(const PackageFacts& package) {
    std::vector<PlacedSet> sets;
    for (std::size_t i = 0; i < package.sets.size(); ++i) {
        sets.push_back({&package.sets[i], i, Creates(package, package.sets[i])});
    }
    std::stable_sort(sets.begin(), sets.end(), [](const PlacedSet& x, const PlacedSet& y) {
        return KeyTextFirst(x.facts->key, y.facts->key);
    });
    std::vector<Finding> findings;
    for (std::size_t later = 0; later < sets.size(); ++later) {
        for (std::size_t first = 0; first < later; ++first) {
            CheckPair(package, sets[first], sets[later], findings);
        }
    }
    return findings;
}

}  // namespace morvane::tool
