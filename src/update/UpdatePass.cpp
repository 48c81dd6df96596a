// The update pass: every file set, every file of a set, one file at a time.
// Each level catches everything raised inside it, reports it once to the
// pass's observer and answers with its own failure value; the file's set
// decides by StopOnError whether a failed file fails the whole action or is
// restored on the spot.
#include "update/UpdatePass.h"

#include "actiondata/ActionDataSchema.h"
#include "backup/BackupRecord.h"
#include "backup/OriginalFile.h"
#include "errors/CaughtFailure.h"
#include "errors/Exception.h"
#include "errors/MessageNumbers.h"
#include "model/ReplaceRule.h"
#include "filesystem/HeldFile.h"
#include "filesystem/HeldFolders.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/LinkOwners.h"
#include "filesystem/LongPathName.h"
#include "filesystem/PathUtils.h"
#include "textfile/DeclaredUtf8.h"
#include "textfile/EncodingFit.h"
#include "textfile/TextFileReader.h"
#include "update/ApplyRule.h"
#include "update/FileUpdate.h"
#include "update/GiveBackKeeping.h"
#include "update/PassObserver.h"
#include "update/SetProgress.h"
#include "update/StreamedRules.h"
#include "update/TextBeforeRules.h"

#include <cstdint>
#include <vector>

#include <exception>
#include <new>
#include <optional>
#include <string>

namespace morvane {
namespace {

[[noreturn]] void Fail(std::int32_t number, const std::wstring& path) {
    throw FileFailure(number, path);
}

// A write that failed, with the number for what it could tell of why.
[[noreturn]] void Fail(WriteFailure failure, const std::wstring& path) {
    switch (failure) {
        case WriteFailure::LedElsewhere:
            Fail(MessageNumber::BehindLink, path);
        case WriteFailure::FolderMissing:
            Fail(MessageNumber::FolderMissing, path);
        case WriteFailure::NotHeld:
            Fail(MessageNumber::NotInCodePage, path);
        case WriteFailure::NameTaken:
        case WriteFailure::Unknown:
            break;
    }
    Fail(MessageNumber::CannotWrite, path);
}

// A folder that depends on the current directory or drive (an empty or
// relative Directory, typically a property that was not set) would send
// every look-up, backup and created file to wherever the installer happens to
// run, often a system folder.
bool HasUsableFolder(const FileSet& set, Reporter& reporter) {
    if (IsFullyQualifiedPath(set.Directory)) return true;
    reporter.Report(Exception(MessageNumber::FolderNotAbsolute,
                              {set.Key.c_str(), set.Directory.c_str(), nullptr}));
    return false;
}

// Each search of the set's folders that failed, and each file whose exclusion
// could not be checked, is reported as unreadable (4112): the files they
// stand for are not updated, and must not pass for a folder without them.
// False when that fails the set (StopOnError).
bool ReportUnresolved(const FileSet& set, Reporter& reporter) {
    for (const std::wstring& unresolved : set.Unresolved) {
        reporter.Report(Exception(MessageNumber::CannotRead, {unresolved.c_str(), nullptr}));
    }
    return set.Unresolved.empty() || (set.Options & SetOption::StopOnError) == 0;
}

// Runs one step of a file's update and makes whatever it raises the file's
// reported failure: an Exception as it is, a COM failure with its own text,
// anything else (no memory for a large file's text, its copy or its bytes, or
// in a link check) as the step's own number, so that the file is reported,
// never skipped unseen.
// With `outOfMemory`, running out of memory is that number instead: for the
// steps that hold the file's text, its copy or a rule's result, where it
// means the file is too large for this process.
template <typename Step>
void RunStep(std::int32_t number, const std::wstring& path, Step&& step,
             std::int32_t outOfMemory = 0) {
    try {
        step();
    } catch (const Exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        Fail(outOfMemory != 0 ? outOfMemory : number, path);
    } catch (...) {
        std::optional<Exception> caught = CaughtException();
        if (caught) throw std::move(*caught);
        Fail(number, path);
    }
}

// The file, and every folder from the set's Directory down to it, must be no
// link whenever the file is read, backed up or written: anyone who can write
// such a folder could have put a link there, leading to a system file. A
// check that cannot be made fails the file as unreadable. Each use checks
// again right before it: the rules may have taken a while since the read.
// Sets where the file leads (CheckForLinks), for the check of each handle
// opened on it. A file whose folder is missing as well has nowhere it could
// be made: it fails as one whose folder is missing (4140) when the set
// creates it, and is not opened at all otherwise.
void CheckedFinalPath(const FileSet& set, const FileEntry& entry, LinkChecker& links,
                      FileUpdate& update) {
    switch (links.Check(entry.Path, update.leadsTo)) {
        case LinkCheck::NoLink:
            if (update.leadsTo.empty()) break;
            return;
        case LinkCheck::Missing:
            if (!update.leadsTo.empty()) return;
            if (set.CreatesMissingFile()) Fail(MessageNumber::FolderMissing, entry.Path);
            update.folderMissing = true;
            return;
        case LinkCheck::Link:
            Fail(MessageNumber::BehindLink, entry.Path);
        case LinkCheck::Unknown:
            break;
    }
    Fail(MessageNumber::CannotRead, entry.Path);
}

// Holds the set's folder and each folder down to the file's (HeldFolders.h)
// before anything of the file is looked at, so that the checks that follow
// stay true until the file is done. A folder another process has open for
// renaming or deleting it fails the file (4134); one found to be a link
// fails it as one (4119); one that cannot be held otherwise fails it too
// (4137): nothing of the file could be held to a place. A folder that is
// not there fails a file the set would create (4140), before anything is
// opened; a set that creates nothing finds its file missing (`missing`).
// Answers where the file must lead, as the held folder's handle tells it
// (its final path and the file's name), or empty when the hold cannot tell,
// for the check by name to say.
std::wstring HoldFolders(const FileSet& set, const FileEntry& entry, HeldFolders& folders,
                         bool& missing) {
    const std::wstring path = NormalizePath(entry.Path);
    switch (folders.Hold(set.Directory, FolderOf(path))) {
        case FolderHold::Held:
            break;
        case FolderHold::Missing:
            if (set.CreatesMissingFile()) Fail(MessageNumber::FolderMissing, entry.Path);
            missing = true;
            return std::wstring();
        case FolderHold::NotHeld:
            Fail(MessageNumber::FolderNotHeld, entry.Path);
        case FolderHold::InUse:
            Fail(MessageNumber::FolderInUse, entry.Path);
        case FolderHold::Link:
            Fail(MessageNumber::BehindLink, entry.Path);
    }
    const std::wstring name = FileNameOf(path);
    // A name given by its 8.3 alias has its long name in the final path.
    if (folders.FinalPath().empty() || name.find(L'~') != std::wstring::npos) {
        return std::wstring();
    }
    std::wstring leadsTo = folders.FinalPath();
    AppendBackslash(leadsTo);
    return leadsTo + name;
}

void CheckFileName(const FileEntry& entry) {
    if (!IsValidFileName(FileNameOf(NormalizePath(entry.Path)))) {
        Fail(MessageNumber::InvalidFileName, entry.Path);
    }
}

bool SurveyStreamed(FileUpdate& update, const FileSet& set, const StreamLimits& limits);

// Whether a read of the file ended with its text: one with a NUL byte is
// marked as no text (false); one too large to hold fails with 4142, any
// other that was not read with 4112.
bool TextWasRead(ReadOutcome outcome, FileUpdate& update) {
    switch (outcome) {
        case ReadOutcome::Read:
            return true;
        case ReadOutcome::Binary:
            update.binary = true;
            return false;
        case ReadOutcome::TooLarge:
            Fail(MessageNumber::FileTooLarge, update.entry.Path);
        default:
            Fail(MessageNumber::CannotRead, update.entry.Path);
    }
}

// Reads the file as it is before the update, through the handle that holds
// it until the write; that open also tells whether it exists. Only "not
// found" means missing; a file whose open or read fails in any other way
// (in use, no access) fails with 4112, one too large to hold with 4142, and
// one whose handle leads
// elsewhere than `update.leadsTo` or that has more than one name with 4119.
// Only its size and names are asked here: its attributes and times only when
// it is to be backed up and written (HeldFile::AskAttributes).
// A file whose folder is missing (HoldFolders) is not opened at all. A file
// of more than `limits` allow whose rules all take pieces is not read here
// but surveyed (SurveyStreamed).
void ReadForUpdate(FileUpdate& update, const FileSet& set, const StreamLimits& limits,
                   std::wstring& room) {
    FileEntry& entry = update.entry;
    HeldFile& file = update.held.emplace();
    if (update.folderMissing) return;
    switch (file.Open(entry.Path, update.leadsTo, FactsAsked::SizeAndLinks)) {
        case HeldOpen::Missing:
            return;
        case HeldOpen::Held:
            break;
        case HeldOpen::Failed:
            Fail(MessageNumber::CannotRead, entry.Path);
        case HeldOpen::LedElsewhere:
            Fail(MessageNumber::BehindLink, entry.Path);
    }
    const std::uint64_t size = file.Facts().size;
    update.existed = true;
    if (size > limits.above && TakesPiecesEveryRule(set)) {
        if (SurveyStreamed(update, set, limits)) return;
        // Its rules make the text grow past what its rewrite may hold ahead
        // of the bytes it writes over: it is held whole instead, as far as
        // memory allows.
        if (!file.Rewind()) Fail(MessageNumber::CannotRead, entry.Path);
    }
    if (!TextWasRead(ReadOpenTextFile(file.Handle(), size, update.content, &update.bytes, &room),
                     update)) {
        return;
    }
    update.bytesKept = update.bytes.size() == size;
    entry.Encoding = update.content.encoding;
    update.saysUtf8 = update.content.encoding == TextEncoding::Ansi &&
                      SaysItIsUtf8(entry.Path, update.content.text);
}

// Goes over a file too large to hold through its rules once, a piece at a
// time (StreamedFile.h): it fails as ReadForUpdate's read fails, or as a rule
// fails; what the rules did is added to the file's report. False, with
// nothing of the survey kept, when the rules change the text so that its
// rewrite would hold more ahead than it may.
bool SurveyStreamed(FileUpdate& update, const FileSet& set, const StreamLimits& limits) {
    FileEntry& entry = update.entry;
    StreamedFile& streamed =
        update.streamed.emplace(*update.held, update.held->Facts().size, set.SortedRules(), limits);
    if (!TextWasRead(streamed.Survey(entry.Path, update.report.effects), update)) return true;
    if (!streamed.LeavesTextAsItIs() && !streamed.FitsAhead(streamed.WrittenEncoding())) {
        update.streamed.reset();
        return false;
    }
    entry.Encoding = streamed.Encoding();
    update.content.encoding = streamed.Encoding();
    update.content.roundTrips = streamed.RoundTrips();
    update.saysUtf8 = streamed.SaysUtf8();
    streamed.AddEffects(update.report.effects);
    return true;
}

void ApplySetRules(const FileSet& set, FileUpdate& update) {
    ApplyRulesBeforeStream(set, update.entry, update.existed, update.content.text,
                           kStreamedTextLimit, update.left, &update.report.effects);
}

// Whether every rule of `set` is a path rule, whose edit tells whether it
// changed the text: a copy of the text before them is then not needed, and
// the file stands for it where their account cannot tell.
bool RulesTellTheirChange(const FileSet& set) {
    for (const UpdateRule* rule : set.SortedRules()) {
        const ReplaceRule* replace = AsReplaceRule(*rule);
        if (replace == nullptr || replace->Mode() != FindMode::Path) return false;
    }
    return true;
}

// Whether the rules left the file's text as it was. The rules left for the
// write go through the text once here, which also finds a rule that fails
// before anything is written. When they change the text after other rules
// did, the file counts as changed, without asking whether together they gave
// the text before back. Where the rules applied in memory tell for sure what
// they did, the text is not compared with what it was.
bool Unchanged(const FileUpdate& update, const StreamedRules& result,
               const TextBeforeRules& before) {
    const FileEntry& entry = update.entry;
    bool same = true;
    try {
        same = result.LeavesTextAsItIs();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        Fail(MessageNumber::RuleFailed, entry.Path);
    }
    if (!same) return false;
    if (!result.Empty() && !update.left.afterOthers) return true;
    switch (update.report.effects.TextChange()) {
        case EditChange::None:
            return true;
        case EditChange::Some:
            return false;
        case EditChange::Unknown:
            break;
    }
    bool readable = true;
    const TextEncoding encoding = entry.Encoding.value_or(TextEncoding::Ansi);
    if (before.Unchanged(update.content.text, *update.held, encoding, readable)) return true;
    if (!readable) Fail(MessageNumber::CannotRead, entry.Path);
    return false;
}

// The encoding the new text is written in, decided before anything of the
// file is backed up or written: the file's own, except that an ASCII file
// that says it is UTF-8 becomes UTF-8 (no mark) once its text holds more
// than ASCII. A text that the ANSI code page cannot hold fails the file with
// 4122: written with a best fit or "?" in place of what the rules put in, it
// would not say what they asked for.
// `fit` is asked only of an Ansi file.
template <typename Fit>
TextEncoding EncodingToWrite(const FileUpdate& update, Fit&& fitOf) {
    const FileEntry& entry = update.entry;
    const TextEncoding encoding = entry.Encoding.value_or(TextEncoding::Ansi);
    if (encoding != TextEncoding::Ansi) return encoding;
    const TextFit fit = fitOf();
    if (update.saysUtf8 && fit.nonAscii) return TextEncoding::Utf8;
    if (!fit.heldByAnsi) Fail(MessageNumber::NotInCodePage, entry.Path);
    return encoding;
}

// Learns the name the record is to know the file by; a file whose long name
// cannot be learnt is not recorded, nor written.
void LearnLongName(FileUpdate& update) {
    if (!LongPathName(update.Path(), update.longName)) {
        update.longName.clear();
        Fail(MessageNumber::CannotWrite, update.Path());
    }
}

// Records, backs up and writes an existing file whose text changed, or
// records and creates a missing one. The record entry is written before the
// file changes, so a failure while writing still leaves what rollback needs.
// The text is written in `encoding` (EncodingToWrite). An existing file is
// backed up and written through the handle its read
// held, which no one else could write, rename or delete meanwhile; a file
// made by the update must be made where its link check said.
void WriteUpdate(const FileSet& set, FileUpdate& update, const TextSource& text,
                 TextEncoding encoding, UpdateTarget& target) {
    FileEntry& entry = update.entry;
    const std::wstring& name = update.longName;
    GiveBackKeeping keeping(set, entry, target);
    if (update.existed) {
        HeldFile& file = *update.held;
        // Rules change only what they match: bytes that the decoding would
        // not give back as they are would be altered in parts no rule touched.
        if (!update.content.roundTrips) Fail(MessageNumber::CannotRead, entry.Path);
        if (!file.AskAttributes()) Fail(MessageNumber::CannotRead, entry.Path);
        if (!file.MakeWritable()) Fail(MessageNumber::CannotWrite, entry.Path);
        const OriginalFile original{file, update.bytes, update.bytesKept};
        keeping.BeforeBackUp(entry, original);
        LearnLongName(update);
        target.BackUp(entry, name, original);
        WriteFailure failure = WriteFailure::Unknown;
        WriteMode mode;
        mode.held = &file;
        keeping.Watch(mode);
        if (update.streamed) update.streamed->Watch(mode);
        if (!target.Write(entry, text, encoding, mode, failure) || !file.RestoreAttributes()) {
            Fail(failure, entry.Path);
        }
        keeping.Stage(entry);
    } else {
        // A set that creates no file leaves a missing one missing: there is
        // nothing to record, and an entry would have rollback take whatever
        // file has the name by then for one the update made.
        if (!set.CreatesMissingFile()) return;
        entry.LeadsTo = update.leadsTo;
        LearnLongName(update);
        target.RecordCreated(entry, name);
        WriteMode mode;
        mode.createNew = true;
        mode.leadsTo = update.leadsTo;
        std::optional<FileIdentity> made;
        mode.made = &made;
        keeping.Watch(mode);
        WriteFailure failure = WriteFailure::Unknown;
        const bool written = target.Write(entry, text, encoding, mode, failure);
        // The entry keeps which file was made, also when its text did not all
        // get written: rollback, or this file's restore, deletes that file
        // and no other that has its name by then.
        const bool identified = !made || target.RecordCreatedIdentity(entry, name, *made);
        if (!written) {
            // What has the name now is not the update's to delete: neither
            // the restore of this file nor a rollback may take it for the
            // file the record says was created. Nor is a file made elsewhere
            // (deleted again) there to give back, nor anything where the
            // folder is missing.
            if (failure == WriteFailure::NameTaken || failure == WriteFailure::LedElsewhere ||
                failure == WriteFailure::FolderMissing) {
                target.ForgetCreated(entry, name);
                entry.BackupPath.clear();
            }
            Fail(failure, entry.Path);
        }
        if (!identified) Fail(MessageNumber::CannotWrite, entry.Path);
        keeping.Stage(entry);
    }
}

// A changed file's new text `text` written in the encoding EncodingToWrite
// decides (`fitOf` telling what the text asks of the ANSI code page), after
// its backup (WriteUpdate); the file's entry and report take the encoding.
template <typename Fit>
void WriteChangedText(const FileSet& set, FileUpdate& update, const TextSource& text, Fit&& fitOf,
                      UpdateTarget& target) {
    FileEntry& entry = update.entry;
    TextEncoding encoding = TextEncoding::Ansi;
    RunStep(MessageNumber::CannotWrite, entry.Path,
            [&] { encoding = EncodingToWrite(update, fitOf); });
    entry.Encoding = encoding;
    update.report.encoding = encoding;
    RunStep(MessageNumber::CannotWrite, entry.Path,
            [&] { WriteUpdate(set, update, text, encoding, target); });
}

// What a level of the pass caught, reported to `reporter`. What has no
// report of its own (a standard-library failure, such as running out of
// memory) is told as "The update of `what` `subject` stopped: " and its
// description (CaughtFailure). Called inside the catch block; never raises,
// since the caller fails anyway.
void ReportCaught(Reporter& reporter, const wchar_t* what, const std::wstring& subject) noexcept {
    try {
        reporter.Report(CaughtFailure(std::wstring(L"The update of ") + what + subject));
    } catch (...) {
    }
}

// The first replace rule that replaced a match in the file with text the
// ANSI code page cannot hold: the one that made its new text unwritable
// (4122). Null when none did (a content rule's text, say).
const UpdateRule* RuleBeyondCodePage(const RuleEffects& effects) {
    for (const RuleMatches& ran : effects.matches) {
        if (ran.rule == nullptr || ran.matches == 0) continue;
        if (!FitOf(WholeText(ran.rule->ReplacePattern), true).heldByAnsi) return ran.rule;
    }
    return nullptr;
}

// A failed file's report names, after the file, its set's Key and, when one
// rule failed it (or put in text its code page cannot hold), that rule's
// Order, so that the author finds the row. What has no report of its own is
// told as ReportCaught tells it.
void ReportFileFailure(Reporter& reporter, const FileSet& set, const FileUpdate& update) noexcept {
    const FileEntry& entry = update.entry;
    const RuleEffects& effects = update.report.effects;
    try {
        Exception caught = CaughtFailure(L"The update of " + entry.Path);
        if (caught.ErrorNumber != 0 && caught.ArgumentCount() == 1) {
            caught.AddArgument(set.Key);
            const UpdateRule* rule = nullptr;
            if (caught.ErrorNumber == MessageNumber::RuleFailed ||
                caught.ErrorNumber == MessageNumber::RuleTooLarge) {
                rule = effects.failed;
            } else if (caught.ErrorNumber == MessageNumber::NotInCodePage) {
                rule = RuleBeyondCodePage(effects);
            }
            if (rule != nullptr) caught.AddArgument(std::to_wstring(rule->Order));
        }
        reporter.Report(caught);
    } catch (...) {
    }
}

// The matches of the rules a large text went through as it was compared or
// written.
void AddStreamedMatches(const StreamedRules& result, RuleEffects& effects) {
    for (std::size_t i = 0; i < result.Rules().size(); ++i) {
        effects.Add(*result.Rules()[i], result.Matches()[i]);
    }
}

// How a file whose new text was written came out: created, appended to when
// appends alone changed it, else changed. A missing file whose set creates
// nothing is only recorded, and counts as unchanged.
FileOutcome WrittenOutcome(const FileSet& set, const FileUpdate& update) {
    const RuleEffects& effects = update.report.effects;
    if (!update.existed)
        return set.CreatesMissingFile() ? FileOutcome::Created : FileOutcome::Unchanged;
    if (effects.appended && !effects.replacedWhole && !effects.AnyMatch()) {
        return FileOutcome::AppendedTo;
    }
    return FileOutcome::Changed;
}

// The report of a set before its first file: each of its replace rules, in
// Order, with no match yet.
SetReport EmptySetReport(const FileSet& set) {
    SetReport report;
    for (const UpdateRule* rule : set.SortedRules()) {
        if (const ReplaceRule* replace = AsReplaceRule(*rule)) {
            report.matches.push_back(RuleMatches{replace, 0});
        }
    }
    return report;
}

// Reports 4123 (the set's Key, the rule's Order) for each replace rule with
// MustMatch that matched in none of the set's files (RulesThatMatchedNothing:
// not when a file failed), counting them in the report; false when one did.
bool EveryRuleThatMustMatchDid(const FileSet& set, SetReport& report, Reporter& reporter) {
    bool matched = true;
    for (const ReplaceRule* rule : report.RulesThatMatchedNothing()) {
        if ((rule->Options & RuleOption::MustMatch) == 0) continue;
        const std::wstring order = std::to_wstring(rule->Order);
        reporter.Report(Exception(MessageNumber::RuleMatchedNothing,
                                  {set.Key.c_str(), order.c_str(), nullptr}));
        ++report.rulesUnmatched;
        matched = false;
    }
    return matched;
}

// Lets the file of `update` go when it leaves scope.
struct LetGo {
    FileUpdate& update;
    ~LetGo() {
        update.streamed.reset();
        update.held.reset();
    }
};

}  // namespace

// The pass over one set: the links below its folder are looked for by
// `links`, and its folders held by `folders`; `refusedLink` is a link above
// its folder that no trusted account made (LinkOwners.h), which fails every
// file of the set.
struct UpdatePass::SetGuards {
    explicit SetGuards(const std::wstring& directory) : links(directory) {}
    LinkChecker links;
    HeldFolders folders;
    std::wstring refusedLink;
};

UpdatePass::UpdatePass(TxtManager& manager, UpdateTarget& target, PassObserver& observer,
                       const StreamLimits& limits)
    : manager_(manager), target_(target), observer_(observer), limits_(limits) {}

UINT UpdatePass::Run() {
    if (manager_.FileSets.empty()) return ERROR_SUCCESS;
    const UINT result = UpdateAndFinish();
    try {
        observer_.PassEnds();
    } catch (...) {
        return ERROR_INSTALL_FAILURE;
    }
    return result;
}

UINT UpdatePass::UpdateAndFinish() {
    const UINT result = UpdateEverySet();
    if (manager_.RollbackDisabled.empty()) return result;
    try {
        if (result == ERROR_SUCCESS) {
            // No rollback will come to use the backups: finish as a commit
            // does.
            target_.FinishWithoutRollback(observer_);
        } else {
            // Neither a rollback nor a commit follows the failed
            // installation: what the pass recorded stays for the product's
            // next pass or commit, and is named.
            target_.LeaveWithoutRollback(observer_);
        }
    } catch (...) {
        ReportCaught(observer_, L"the files", std::wstring());
        return ERROR_INSTALL_FAILURE;
    }
    return result;
}

UINT UpdatePass::UpdateEverySet() {
    try {
        OwnBackups backups(target_.RecordedBackups());
        for (FileSet& set : manager_.FileSets) {
            // The give-back runs those sets, before this pass.
            if (set.GivingBack) continue;
            if (!UpdateSet(set, backups)) return ERROR_INSTALL_FAILURE;
        }
        return ERROR_SUCCESS;
    } catch (...) {
        ReportCaught(observer_, L"the files", std::wstring());
        return ERROR_INSTALL_FAILURE;
    }
}

bool UpdatePass::UpdateSet(FileSet& set, OwnBackups& backups) {
    try {
        if (!HasUsableFolder(set, observer_)) {
            observer_.Advanced(SetProgress(0).Rest());
            return (set.Options & SetOption::StopOnError) == 0;
        }
        if (set.Files.empty()) set.ResolveFiles();
        if (!ReportUnresolved(set, observer_)) return false;
        SetGuards guards(set.Directory);
        // The folders above the set's are looked at once for the set: a link
        // there that no trusted account made is named once, and each file
        // of the set fails behind it.
        if (TrustOfLinksAbove(set.Directory, guards.refusedLink) != LinkTrust::Trusted) {
            observer_.Report(Exception(MessageNumber::BehindLink,
                                       {guards.refusedLink.c_str(), set.Key.c_str(), nullptr}));
        }
        SetReport setReport = EmptySetReport(set);
        SetProgress progress(set.Files.size());
        for (FileEntry& entry : set.Files) {
            // Not asked for by the set: it is what gives another file back.
            if (backups.Names(entry.Path)) {
                observer_.Advanced(progress.NextFile());
                continue;
            }
            observer_.FileBegins(set, entry);
            // The user's cancel, answered to a message until now, stops the
            // set before this file, as a failed file with StopOnError would:
            // the rollback gives back what the pass changed.
            if (observer_.CancelAsked()) {
                observer_.StoppedByCancel(set, entry);
                observer_.SetDone(set, setReport);
                return false;
            }
            FileUpdate update(entry);
            const bool updated = UpdateFile(update, set, guards);
            const FileReport& report = update.report;
            observer_.Advanced(progress.NextFile());
            setReport.Add(report);
            if (updated) {
                if (IsBackupPath(entry.BackupPath)) backups.Add(entry.BackupPath);
                observer_.FileDone(set, entry, report);
                continue;
            }
            const bool stops = (set.Options & SetOption::StopOnError) != 0;
            // Without StopOnError the set goes on; with it, the installer's
            // rollback gives the file back, unless none will come: a file
            // left half written, or created with part of its text, would
            // then stay so.
            if (!stops || !manager_.RollbackDisabled.empty()) {
                target_.Restore(entry, update.longName, observer_);
            }
            observer_.FileDone(set, entry, report);
            if (stops) {
                observer_.SetDone(set, setReport);
                return false;
            }
        }
        observer_.Advanced(progress.Rest());
        const bool matched = EveryRuleThatMustMatchDid(set, setReport, observer_);
        observer_.SetDone(set, setReport);
        return matched || (set.Options & SetOption::StopOnError) == 0;
    } catch (...) {
        ReportCaught(observer_, L"file set ", set.Key);
        return false;
    }
}

namespace {

// Moves the room of `from` to `to`, emptied, unless it is more than a pass
// keeps; `from` is left empty either way once its room was taken.
template <typename Buffer>
void KeepRoomOf(Buffer& from, Buffer& to, std::size_t most) {
    if (from.capacity() > most) return;
    from.clear();
    to.swap(from);
}

}  // namespace

void UpdatePass::KeepCopyRoom(std::optional<TextBeforeRules>& before) {
    if (!before) return;
    std::wstring copy = before->ReleaseRoom();
    before.reset();
    KeepRoomOf(copy, room_.before, Room::kKeptRoom);
}

void UpdatePass::KeepRoom(FileUpdate& update, std::optional<TextBeforeRules>& before) {
    KeepRoomOf(update.bytes, room_.bytes, Room::kKeptRoom);
    KeepRoomOf(update.content.text, room_.text, Room::kKeptRoom);
    KeepCopyRoom(before);
}

bool UpdatePass::UpdateFile(FileUpdate& update, const FileSet& set, SetGuards& guards) {
    FileEntry& entry = update.entry;
    FileReport& report = update.report;
    LinkChecker& links = guards.links;
    std::optional<TextBeforeRules> before;
    try {
        // The file's buffers go to the next file on every way out of its
        // update; the file is let go before that.
        struct KeptRoom {
            UpdatePass& pass;
            FileUpdate& update;
            std::optional<TextBeforeRules>& before;
            ~KeptRoom() { pass.KeepRoom(update, before); }
        } const keptRoom{*this, update, before};
        // The file is let go on every way out of its update, before its
        // failure is reported and it is restored.
        const LetGo letGo{update};
        RunStep(MessageNumber::InvalidFileName, entry.Path, [&] { CheckFileName(entry); });
        if (!guards.refusedLink.empty()) Fail(MessageNumber::BehindLink, entry.Path);
        RunStep(MessageNumber::CannotRead, entry.Path, [&] {
            update.leadsTo = HoldFolders(set, entry, guards.folders, update.folderMissing);
        });
        // The walk by name, where the hold could not tell where the file leads.
        if (update.leadsTo.empty() && !update.folderMissing) {
            RunStep(MessageNumber::CannotRead, entry.Path,
                    [&] { CheckedFinalPath(set, entry, links, update); });
        }
        update.bytes.swap(room_.bytes);
        RunStep(MessageNumber::CannotRead, entry.Path,
                [&] { ReadForUpdate(update, set, limits_, room_.text); });
        if (update.binary) {
            report.outcome = FileOutcome::NotText;
            return true;
        }
        if (update.streamed) {
            // Its rules went through it once, as it was surveyed.
            report.encoding = entry.Encoding;
            if (update.streamed->LeavesTextAsItIs()) return true;
            const StreamedFile& streamed = *update.streamed;
            WriteChangedText(
                set, update, streamed, [&] { return streamed.Fit(); }, target_);
            report.outcome = WrittenOutcome(set, update);
            return true;
        }
        RunStep(
            MessageNumber::CannotRead, entry.Path,
            [&] {
                before.emplace(update.content.text,
                               RulesTellTheirChange(set) ? 0 : TextBeforeRules::kCopyLimit,
                               std::move(room_.before));
            },
            MessageNumber::FileTooLarge);
        RunStep(
            MessageNumber::RuleFailed, entry.Path, [&] { ApplySetRules(set, update); },
            MessageNumber::RuleTooLarge);
        report.encoding = entry.Encoding;

        std::optional<StreamedRules> result;
        bool unchanged = false;
        RunStep(
            MessageNumber::RuleFailed, entry.Path,
            [&] {
                result.emplace(update.content.text, update.left.rules);
                unchanged = Unchanged(update, *result, *before);
            },
            MessageNumber::RuleTooLarge);
        if (unchanged) {
            AddStreamedMatches(*result, report.effects);
            return true;
        }
        // The copy is of no more use while the file is written.
        KeepCopyRoom(before);

        WriteChangedText(
            set, update, *result, [&] { return FitOf(*result, !update.saysUtf8); }, target_);
        AddStreamedMatches(*result, report.effects);
        report.outcome = WrittenOutcome(set, update);
        return true;
    } catch (...) {
        report.outcome = FileOutcome::Failed;
        ReportFileFailure(observer_, set, update);
        return false;
    }
}

}  // namespace morvane
