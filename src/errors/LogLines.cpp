#include "errors/LogLines.h"

namespace morvane {
namespace LogLine {
namespace {

// Every line starts so, so that a reader finds Morvane's lines among the
// installer's own.
const wchar_t kPrefix[] = L"Morvane: ";

std::wstring OfSet(const std::wstring& setKey) { return kPrefix + (L"set " + setKey + L": "); }

std::wstring Count(std::size_t n, const wchar_t* what) { return std::to_wstring(n) + L" " + what; }

}  // namespace

std::wstring Changed(const std::wstring& setKey, const std::wstring& path,
                     const std::wstring& encoding) {
    return OfSet(setKey) + L"changed " + path + L" (" + encoding + L").";
}

std::wstring Created(const std::wstring& setKey, const std::wstring& path,
                     const std::wstring& encoding) {
    return OfSet(setKey) + L"created " + path + L" (" + encoding + L").";
}

std::wstring AppendedTo(const std::wstring& setKey, const std::wstring& path,
                        const std::wstring& encoding) {
    return OfSet(setKey) + L"appended to " + path + L" (" + encoding + L").";
}

std::wstring BackupBorrowed(const std::wstring& setKey, const std::wstring& path,
                            const std::wstring& backup) {
    return OfSet(setKey) + L"made no new backup of " + path + L": its kept backup " + backup +
           L" already holds these bytes.";
}

std::wstring NotText(const std::wstring& setKey, const std::wstring& path) {
    return OfSet(setKey) + L"left " + path + L" alone: it is not a text file.";
}

std::wstring Restored(const std::wstring& path) {
    return kPrefix + (L"gave " + path + L" back from its backup.");
}

std::wstring CreatedRemoved(const std::wstring& path) {
    return kPrefix + (L"deleted " + path + L", which the installation had created.");
}

std::wstring GaveBack(const std::wstring& setKey, const std::wstring& path, GiveBackLine line) {
    switch (line) {
        case GiveBackLine::Original:
            return OfSet(setKey) + L"gave " + path + L" its original back.";
        case GiveBackLine::AlreadyOriginal:
            return OfSet(setKey) + path + L" holds its original already; nothing was written.";
        case GiveBackLine::Merged:
            return OfSet(setKey) + L"took the installation's change out of " + path +
                   L", keeping the changes made since.";
        case GiveBackLine::CreatedDeleted:
            return OfSet(setKey) + L"deleted " + path +
                   L", which the installation had created and nobody changed since.";
        case GiveBackLine::Missing:
            break;
    }
    return OfSet(setKey) + path + L" is gone; nothing was given back or created.";
}

std::wstring HandedOver(const std::wstring& setKey, const std::wstring& path,
                        const std::wstring& product) {
    return OfSet(setKey) + L"handed " + path + L" over to the new version " + product +
           L", which keeps its original; nothing was written.";
}

std::wstring TookOver(const std::wstring& setKey, const std::wstring& path,
                      const std::wstring& product) {
    return OfSet(setKey) + L"took " + path + L" over from the version " + product +
           L" it replaces, with the original that version kept.";
}

std::wstring SetDone(const std::wstring& setKey, const SetCounts& counts) {
    const std::size_t files = counts.changed + counts.created + counts.appendedTo +
                              counts.unchanged + counts.notText + counts.failed;
    return OfSet(setKey) + Count(files, files == 1 ? L"file: " : L"files: ") +
           Count(counts.changed, L"changed, ") + Count(counts.created, L"created, ") +
           Count(counts.appendedTo, L"appended to, ") + Count(counts.unchanged, L"unchanged, ") +
           Count(counts.notText, L"not text, ") + Count(counts.failed, L"failed.") +
           (counts.rulesUnmatched == 0
                ? std::wstring()
                : L" " + Count(counts.rulesUnmatched, counts.rulesUnmatched == 1
                                                          ? L"rule with MustMatch failed."
                                                          : L"rules with MustMatch failed."));
}

std::wstring ErrorNotDelivered(const std::wstring& subject) {
    return kPrefix + (L"the error about " + subject +
                      L" could not be delivered to the installer; it is not in this log.");
}

std::wstring StoppedByCancel(const std::wstring& setKey, const std::wstring& path) {
    return OfSet(setKey) + L"stopped before " + path + L": the installation was cancelled.";
}

std::wstring RuleMatchedNothing(const std::wstring& setKey, std::int32_t order) {
    return OfSet(setKey) + L"rule " + std::to_wstring(order) +
           L" matched in none of the set's files.";
}

}  // namespace LogLine
}  // namespace morvane
