#include "preview/PackageRunFacts.h"

#include "actiondata/ActionDataSchema.h"
#include "filesystem/FileHandle.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/Win32Api.h"
#include "model/ContentRule.h"
#include "model/FileSet.h"
#include "preview/RuleTally.h"
#include "update/StreamedFile.h"

#include <variant>

namespace morvane::tool {
namespace {

bool ReadAsAnsi(const FileReport& report) {
    return report.encoding && *report.encoding == TextEncoding::Ansi;
}

// A file whose text the rules went through: not one left alone as no text,
// nor one that failed before every replace rule of the set (`replaceRules`)
// ran over it. One that failed after (its new text cannot be written in its
// encoding, say) still tells what each rule matched in it, so a finding
// about one rule does not hide those about the others.
bool RulesRanOn(const FileReport& report, std::size_t replaceRules) {
    if (report.outcome == FileOutcome::NotText) return false;
    return report.outcome != FileOutcome::Failed || report.effects.matches.size() == replaceRules;
}

// The package's files read as ANSI in which `order` replaced a match.
std::vector<std::wstring> AnsiFilesMatched(const PreviewSetReport& set, std::int32_t order,
                                           const PathMap& paths,
                                           const std::function<bool(const std::wstring&)>& own) {
    std::vector<std::wstring> files;
    for (const PreviewFileReport& file : set.files) {
        const std::wstring shown = paths.Shown(file.path);
        if (!ReadAsAnsi(file.report) || !own(shown)) continue;
        for (const RuleMatches& inFile : file.report.effects.matches) {
            if (inFile.rule != nullptr && inFile.rule->Order == order && inFile.matches > 0) {
                files.push_back(shown);
            }
        }
    }
    return files;
}

// The package's files read as ANSI that the set's AppendText rules added to.
std::vector<std::wstring> AnsiFilesAppendedTo(const PreviewSetReport& set, const PathMap& paths,
                                              const std::function<bool(const std::wstring&)>& own) {
    std::vector<std::wstring> files;
    for (const PreviewFileReport& file : set.files) {
        const std::wstring shown = paths.Shown(file.path);
        if (file.report.effects.appended && ReadAsAnsi(file.report) && own(shown)) {
            files.push_back(shown);
        }
    }
    return files;
}

// The size of the copy at `path`, asked through a handle; false when it
// cannot be told.
bool SizeOfCopy(const std::wstring& path, std::uint64_t& size) {
    const FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    FileFacts facts;
    if (!file.IsValid() || !FactsOf(file.Get(), facts, FactsAsked::SizeAndLinks)) return false;
    size = facts.size;
    return true;
}

SetRunFacts SetRun(const FileSet& set, const PreviewSetReport& report, const PathMap& paths,
                   const std::function<bool(const std::wstring&)>& own) {
    SetRunFacts run;
    run.onlyPackageFiles = true;
    run.takesPieces = TakesPiecesEveryRule(set);
    for (const PreviewFileReport& file : report.files) {
        const std::wstring shown = paths.Shown(file.path);
        const bool packageFile = own(shown);
        run.onlyPackageFiles = run.onlyPackageFiles && packageFile;
        if (RulesRanOn(file.report, report.totals.matches.size())) run.files.push_back(shown);
        std::uint64_t size = 0;
        if (packageFile && SizeOfCopy(file.path, size)) run.bytes[shown] = size;
    }
    for (const RuleTally& tally : TallyRules(report)) {
        run.rules.push_back(
            {tally.order, tally.matches, AnsiFilesMatched(report, tally.order, paths, own)});
    }
    for (const UpdateRule* rule : set.SortedRules()) {
        if ((rule->Options & RuleOption::AppendText) == 0 ||
            !std::holds_alternative<const ContentRule*>(rule->AsKind())) {
            continue;
        }
        run.rules.push_back({rule->Order, 0, AnsiFilesAppendedTo(report, paths, own)});
    }
    return run;
}

}  // namespace

std::map<std::wstring, SetRunFacts> PackageRunFacts(
    const TxtManager& manager, const PreviewTarget& pass, const PathMap& paths,
    const std::function<bool(const std::wstring&)>& isPackageFile) {
    std::map<std::wstring, SetRunFacts> runs;
    for (const auto& [key, report] : pass.SetReports()) {
        const FileSet* set = manager.FileSets.Find(key);
        if (set != nullptr) runs[key] = SetRun(*set, report, paths, isPackageFile);
    }
    return runs;
}

}  // namespace morvane::tool
