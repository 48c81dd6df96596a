#include "preview/GiveBackPreview.h"

#include "backup/GiveBackStore.h"
#include "errors/CaughtFailure.h"
#include "errors/MessageNumbers.h"
#include "filesystem/LinkCheck.h"
#include "giveback/GiveBackRead.h"
#include "preview/DriveRootMap.h"

namespace morvane::tool {
namespace {

// Where the preview reads `path`: below `target` by drive root, or the path
// itself without a target.
std::wstring WhereToRead(const std::wstring& target, const std::wstring& path) {
    if (target.empty()) return path;
    return MapBelow(target, path).value_or(path);
}

// The number of the first name beside `path` that is free (BesideNameOf),
// where the original of a conflict would go; `links` checks each as the
// uninstall does.
int FreeBesideNumber(LinkChecker& links, const std::wstring& path) {
    for (int number = 0; number < kBesideNames; ++number) {
        std::wstring finalPath;
        if (!CheckGiveBackPath(links, BesideNameOf(path, number), finalPath)) return number;
    }
    throw FileFailure(MessageNumber::CannotWrite, path);
}

// The give-back of one entry of `set`; raises what the uninstall would
// report of the file.
void PreviewFile(const FileSet& set, const GiveBackEntry& entry, const std::wstring& target,
                 GiveBackPreviewed& shown) {
    FileSet there = set;
    there.Directory = WhereToRead(target, set.Directory);
    LinkChecker links(TrustedFolderOf(there));
    const std::wstring path = WhereToRead(target, entry.Path);
    std::wstring finalPath;
    HeldRead current;
    const bool found =
        CheckGiveBackPath(links, path, finalPath) && OpenAndRead(path, finalPath, current);
    HeldRead original;
    const OriginalRead readOriginal = [&]() -> const FoundFile* {
        const std::wstring kept = WhereToRead(target, entry.BackupPath);
        std::wstring originalPath;
        if (!CheckGiveBackPath(links, kept, originalPath) ||
            !OpenAndRead(kept, originalPath, original)) {
            return nullptr;
        }
        return &original.found;
    };
    GiveBackDecision decision =
        DecideGiveBack(there, entry, found ? &current.found : nullptr, readOriginal);
    // Nothing is held while the preview prints.
    current.file.reset();
    original.file.reset();
    shown.outcome = decision.outcome;
    switch (decision.outcome) {
        case GiveBackOutcome::Original:
            shown.before = std::move(current.found.content.text);
            shown.after = decision.original->text;
            shown.encoding = decision.original->encoding;
            return;
        case GiveBackOutcome::Merged:
            shown.before = std::move(current.found.content.text);
            shown.after = std::move(decision.merged);
            shown.encoding = current.found.content.encoding;
            return;
        case GiveBackOutcome::Conflict:
            // Named as the store names the file, as the uninstall names it.
            shown.beside = BesideNameOf(entry.Path, FreeBesideNumber(links, path));
            return;
        case GiveBackOutcome::OriginalNotKept:
            shown.failure =
                FileFailure(MessageNumber::OriginalNotKept, entry.Path, entry.BackupPath);
            return;
        default:
            return;
    }
}

}  // namespace

std::vector<GiveBackPreviewed> PreviewGiveBacks(const TxtManager& manager,
                                                const std::wstring& target, bool& whole) {
    whole = true;
    std::vector<GiveBackPreviewed> shown;
    if (manager.ProductCode.empty()) return shown;
    const std::vector<GiveBackEntry> entries = ReadGiveBackEntries(manager.ProductCode, &whole);
    for (const FileSet& set : manager.FileSets) {
        for (const GiveBackEntry& entry : entries) {
            if (entry.SetKey != set.Key) continue;
            GiveBackPreviewed& file = shown.emplace_back();
            file.setKey = set.Key;
            file.path = entry.Path;
            try {
                PreviewFile(set, entry, target, file);
            } catch (...) {
                file.failure = CaughtFailure(L"The give-back of " + entry.Path);
            }
        }
    }
    return shown;
}

}  // namespace morvane::tool
