#include "windows/PreviewReport.h"

#include <windows.h>

#include <vector>

#include "report/ErrorReport.h"
#include "errors/MessageNumbers.h"
#include "filesystem/PathUtils.h"
#include "installer/DatabaseView.h"
#include "model/FileSet.h"
#include "preview/RuleTally.h"
#include "preview/UnifiedDiff.h"
#include "textfile/TextEncoding.h"

namespace morvane::tool {
namespace {

bool HasWildcard(const std::wstring& name) {
    return name.find_first_of(L"*?") != std::wstring::npos;
}

// The text the installation logs for a failure: the package's Error row
// formatted with the failure's texts, or the bare number without one.
std::wstring FailureText(MSIHANDLE session, const Exception& failure) {
    if (failure.ErrorNumber == 0) return failure.Message;
    std::wstring message;
    {
        DatabaseView view(session);
        message = view.ErrorMessage(failure.ErrorNumber);
    }
    std::wstring text;
    if (message.empty() || !FormatErrorText(session, message, failure.Arguments, text)) {
        return L"(no Error row: the log shows only the number)";
    }
    return text;
}

std::wstring FailureArgument(const Exception& failure) {
    const std::vector<std::wstring> texts = ArgumentTexts(failure.Arguments);
    return texts.empty() ? std::wstring() : texts[0];
}

std::wstring SetDescription(const FileSet& set, const PathMap& paths) {
    std::wstring text = L"Set " + set.Key + L": " + set.FileName;
    if (!set.ExcludedFileName.empty()) text += L" except " + set.ExcludedFileName;
    text += set.Directory.empty() ? std::wstring(L" in no folder (its Directory has no value)")
                                  : L" in " + paths.Shown(set.Directory);
    if ((set.Options & SetOption::Recursive) != 0) text += L" and its subfolders";
    if (set.CreatesMissingFile()) text += L" (created when missing)";
    if ((set.Options & SetOption::StopOnError) != 0) text += L"; StopOnError";
    return text;
}

}  // namespace

const Exception* PreviewReport::FailureOf(const std::wstring& path) const {
    for (const Exception& failure : pass.Failures()) {
        if (FailureArgument(failure) == path) return &failure;
    }
    return nullptr;
}

void PreviewReport::Sets(const TxtManager& manager, UINT result) const {
    bool stopped = false;
    std::vector<std::wstring> notReached;
    for (const FileSet& set : manager.FileSets) {
        const std::wstring& key = set.Key;
        if (stopped) {
            notReached.push_back(key);
            continue;
        }
        console.Line(SetDescription(set, paths));
        bool failedHere = false;
        for (const FileEntry& entry : set.Files) failedHere = File(key, entry) || failedHere;
        for (const Exception& failure : pass.Failures()) {
            if (FailureArgument(failure) == key) {
                console.Line(L"  failed     " + std::to_wstring(failure.ErrorNumber) + L": " +
                             paths.Shown(FailureText(session, failure)));
                failedHere = true;
            }
        }
        if (set.Files.empty() && !set.Directory.empty()) {
            const bool named = !HasWildcard(set.FileName) && !set.FileName.empty();
            std::wstring path = set.Directory;
            AppendBackslash(path);
            console.Line(named ? L"  absent     " + paths.Shown(path + set.FileName)
                               : L"  no file matches");
        }
        RuleCounts(key);
        if (failedHere && (set.Options & SetOption::StopOnError) == 0) {
            console.Line(
                L"  without StopOnError the failed file stays as it was and the "
                L"installation goes on");
        } else if (failedHere && result != ERROR_SUCCESS) {
            stopped = true;
            console.Line(L"  StopOnError: this failure fails the installation, which rolls back");
        }
    }
    if (!notReached.empty()) {
        std::wstring names;
        for (const std::wstring& name : notReached) names += L" " + name;
        console.Line(L"Not reached, since the update stops there:" + names);
    }
}

// A line for each replace rule of the set: its matches and in how many
// files, or that it matched nothing.
void PreviewReport::RuleCounts(const std::wstring& key) const {
    const auto found = pass.SetReports().find(key);
    if (found == pass.SetReports().end()) return;
    for (const RuleTally& tally : TallyRules(found->second)) {
        const std::wstring rule = L"  rule " + std::to_wstring(tally.order) + L": ";
        if (tally.matches == 0) {
            console.Line(rule + L"matched nothing");
            continue;
        }
        console.Line(rule + std::to_wstring(tally.matches) +
                     (tally.matches == 1 ? L" match in " : L" matches in ") +
                     std::to_wstring(tally.files) + (tally.files == 1 ? L" file" : L" files"));
    }
}

namespace {

// What the set `setKey` did to the file at `path`, as the pass told it; null
// when the pass told nothing of it there (the set stopped before it).
const FileReport* ReportOf(const PreviewTarget& pass, const std::wstring& setKey,
                           const std::wstring& path) {
    const auto set = pass.SetReports().find(setKey);
    if (set == pass.SetReports().end()) return nullptr;
    for (const PreviewFileReport& file : set->second.files) {
        if (file.path == path) return &file.report;
    }
    return nullptr;
}

// The word of a file's line for what its set did to it, as the
// installation's log says it; null for an outcome told otherwise.
const wchar_t* OutcomeWord(FileOutcome outcome) {
    switch (outcome) {
        case FileOutcome::Changed:
            return L"  changed    ";
        case FileOutcome::Created:
            return L"  created    ";
        case FileOutcome::AppendedTo:
            return L"  appended   ";
        case FileOutcome::NotText:
            return L"  not text   ";
        case FileOutcome::Unchanged:
            return L"  unchanged  ";
        case FileOutcome::Failed:
            break;
    }
    return nullptr;
}

}  // namespace

// One line for a file of a set, for what that set did to it (a file an
// earlier set changed and this one left as it was is unchanged here); true
// when it failed.
bool PreviewReport::File(const std::wstring& setKey, const FileEntry& entry) const {
    const std::wstring shown = paths.Shown(entry.Path);
    if (const Exception* failure = FailureOf(entry.Path)) {
        console.Line(L"  failed     " + shown + L": " + std::to_wstring(failure->ErrorNumber) +
                     L": " + paths.Shown(FailureText(session, *failure)));
        return true;
    }
    const FileReport* report = ReportOf(pass, setKey, entry.Path);
    const wchar_t* word = report != nullptr ? OutcomeWord(report->outcome) : nullptr;
    if (word != nullptr) {
        const bool written = report->outcome == FileOutcome::Changed ||
                             report->outcome == FileOutcome::Created ||
                             report->outcome == FileOutcome::AppendedTo;
        std::wstring line = word + shown;
        if (written && report->encoding) line += L" (" + EncodingName(*report->encoding) + L")";
        console.Line(line);
        return false;
    }
    const auto change = pass.Changes().find(entry.Path);
    if (change != pass.Changes().end()) {
        console.Line(std::wstring(change->second.created ? L"  created    " : L"  changed    ") +
                     shown + L" (" + EncodingName(change->second.encoding) + L")");
    } else if (GetFileAttributesW(entry.Path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        console.Line(L"  absent     " + shown);
    } else {
        console.Line(L"  unchanged  " + shown);
    }
    return false;
}

namespace {

// The line of a file the give-back deals with, after its path.
std::wstring GiveBackLineOf(const GiveBackPreviewed& file) {
    switch (file.outcome) {
        case GiveBackOutcome::Original:
            return L"  original back    ";
        case GiveBackOutcome::AlreadyOriginal:
            return L"  already original ";
        case GiveBackOutcome::Merged:
            return L"  merged           ";
        case GiveBackOutcome::Conflict:
            return L"  kept, .orig      ";
        case GiveBackOutcome::CreatedDeleted:
            return L"  created, deleted ";
        case GiveBackOutcome::CreatedKept:
            return L"  created, kept    ";
        case GiveBackOutcome::OriginalNotKept:
            return L"  failed           ";
        case GiveBackOutcome::Missing:
            break;
    }
    return L"  missing          ";
}

}  // namespace

void PreviewReport::GiveBacks(const TxtManager& givingBack,
                              const std::vector<GiveBackPreviewed>& given, bool whole) const {
    if (givingBack.FileSets.empty()) return;
    console.Line(L"Given back first, from this machine's give-back store:");
    if (!whole) console.Line(L"  the store cannot be read whole: some files are not shown (4148)");
    for (const FileSet& set : givingBack.FileSets) {
        console.Line(L"Set " + set.Key + L": GiveBackOnUninstall");
        bool any = false;
        for (const GiveBackPreviewed& file : given) {
            if (file.setKey != set.Key) continue;
            any = true;
            if (file.failure) {
                console.Line(L"  failed           " + file.path + L": " +
                             std::to_wstring(file.failure->ErrorNumber) + L": " +
                             FailureText(session, *file.failure));
                continue;
            }
            std::wstring line = GiveBackLineOf(file) + file.path;
            if (file.outcome == GiveBackOutcome::Conflict) {
                line += L": " + FailureText(session, FileFailure(MessageNumber::GiveBackConflict,
                                                                 file.path, file.beside));
            } else if (file.outcome == GiveBackOutcome::CreatedKept) {
                line += L": " +
                        FailureText(session,
                                    FileFailure(MessageNumber::CreatedFileChangedSince, file.path));
            }
            console.Line(line);
        }
        if (!any) console.Line(L"  nothing kept for this set on this machine");
    }
    for (const GiveBackPreviewed& file : given) {
        if (file.failure || (file.outcome != GiveBackOutcome::Original &&
                             file.outcome != GiveBackOutcome::Merged)) {
            continue;
        }
        console.Line(L"");
        console.Line(file.path + L" (" + EncodingName(file.encoding) + L"), given back");
        console.Write(UnifiedDiff(file.before, file.after, file.path, file.path));
    }
    console.Line(L"");
}

void PreviewReport::Diffs() const {
    for (const auto& [path, change] : pass.Changes()) {
        const std::wstring shown = paths.Shown(path);
        console.Line(L"");
        std::wstring heading = shown + L" (" + EncodingName(change.encoding) + L")" +
                               (change.created ? L", created" : L", changed");
        if (changedAgain.count(path) != 0) heading += L": a repair would change this file again";
        console.Line(heading);
        console.Write(
            UnifiedDiff(change.before, change.after, change.created ? L"/dev/null" : shown, shown));
    }
}

}  // namespace morvane::tool
