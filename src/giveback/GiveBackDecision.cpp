#include "giveback/GiveBackDecision.h"

#include "backup/FileEntry.h"
#include "filesystem/PathUtils.h"
#include "hashing/Sha256.h"
#include "merge/JsonValueMerge.h"
#include "merge/ThreeWayMerge.h"
#include "merge/XmlValueMerge.h"
#include "model/ContentRule.h"
#include "model/ReplaceRule.h"
#include "textfile/TextEncoder.h"
#include "update/ApplyRule.h"

#include <optional>
#include <vector>

namespace morvane {
namespace {

// The hash of `text` written in `encoding` (its mark first); empty when the
// encoding cannot hold it.
std::wstring HashOfText(const std::wstring& text, TextEncoding encoding) {
    Sha256Hasher hasher;
    if (const unsigned char* mark = MarkOf(encoding)) hasher.Add(mark, MarkLengthOf(encoding));
    if (!text.empty()) {
        std::string bytes;
        if (EncodeUnits(text.data(), text.size(), encoding, bytes) != Conversion::Exact) {
            return std::wstring();
        }
        hasher.Add(bytes.data(), bytes.size());
    }
    return Sha256Hex(hasher.Finish());
}

// The paths of the set's rules when every one is a path rule of the same
// format (XML paths when `xml`, JSON Pointers otherwise), whose file is then
// merged value by value; none otherwise.
std::optional<std::vector<std::wstring>> PathsOf(const FileSet& set, bool xml) {
    std::vector<std::wstring> paths;
    for (const UpdateRule* rule : set.SortedRules()) {
        const bool ofFormat = VisitRule(
            *rule, [](const ContentRule&) { return false; },
            [&paths, xml](const ReplaceRule& replace) {
                if (replace.Mode() != FindMode::Path ||
                    ((replace.Options & RuleOption::XmlPath) != 0) != xml) {
                    return false;
                }
                paths.push_back(replace.FindPattern);
                return true;
            });
        if (!ofFormat) return std::nullopt;
    }
    if (paths.empty()) return std::nullopt;
    return paths;
}

// The user's text with the installation's change taken out, when the set's
// rules still turn the original into exactly what the installation left
// (its hash), and the merge finds the changes apart: by value for JSON or
// XML path rules, by lines otherwise. Only the store keeps
// the hash of what the installation left, not its text, so the text is made
// again from the original.
std::optional<std::wstring> Merge(const FileSet& set, const GiveBackEntry& entry,
                                  const FoundFile& original, const FoundFile& current) {
    if (!current.Text()) return std::nullopt;
    std::wstring left = original.content.text;
    FileEntry file;
    file.Path = entry.Path;
    file.Encoding = original.content.encoding;
    try {
        ApplyRules(set, file, true, left);
    } catch (...) {
        return std::nullopt;
    }
    if (HashOfText(left, original.content.encoding) != entry.LeftHash) return std::nullopt;
    const std::wstring& was = original.content.text;
    const std::wstring& now = current.content.text;
    if (const std::optional<std::vector<std::wstring>> pointers = PathsOf(set, false)) {
        return MergeValues(JsonValueFormat(), *pointers, was, left, now);
    }
    if (const std::optional<std::vector<std::wstring>> paths = PathsOf(set, true)) {
        return MergeValues(XmlValueFormat(), *paths, was, left, now);
    }
    return MergeThreeWays(was, left, now);
}

}  // namespace

GiveBackDecision DecideGiveBack(const FileSet& set, const GiveBackEntry& entry,
                                const FoundFile* current, const OriginalRead& readOriginal) {
    GiveBackDecision decision;
    if (current == nullptr) return decision;
    if (entry.Created()) {
        // Exactly the bytes the installation wrote: nothing of anyone's is lost.
        decision.outcome = current->hash == entry.LeftHash ? GiveBackOutcome::CreatedDeleted
                                                           : GiveBackOutcome::CreatedKept;
        return decision;
    }
    if (current->hash == entry.OriginalHash) {
        decision.outcome = GiveBackOutcome::AlreadyOriginal;
        return decision;
    }
    // The kept original must be what the installation found, else nothing
    // of it is written anywhere.
    const FoundFile* original = readOriginal();
    if (original == nullptr || original->hash != entry.OriginalHash || !original->Text()) {
        decision.outcome = GiveBackOutcome::OriginalNotKept;
        return decision;
    }
    decision.original = &original->content;
    if (current->hash == entry.LeftHash) {
        decision.outcome = GiveBackOutcome::Original;
        return decision;
    }
    if (std::optional<std::wstring> merged = Merge(set, entry, *original, *current)) {
        decision.outcome = GiveBackOutcome::Merged;
        decision.merged = std::move(*merged);
        return decision;
    }
    decision.outcome = GiveBackOutcome::Conflict;
    return decision;
}

std::wstring BesideNameOf(const std::wstring& path, int number) {
    if (number == 0) return path + L".orig";
    std::wstring name = ParentDirectory(path);
    AppendBackslash(name);
    return name + FileStemOf(path) + L"_" + std::to_wstring(number) + L"." + FileExtensionOf(path) +
           L".orig";
}

}  // namespace morvane
