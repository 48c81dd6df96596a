#include "giveback/GiveBack.h"

#include "actiondata/ActionDataSchema.h"
#include "backup/BackupRecord.h"
#include "backup/Backups.h"
#include "backup/GiveBackStore.h"
#include "errors/CaughtFailure.h"
#include "errors/Exception.h"
#include "errors/LogLines.h"
#include "errors/MessageNumbers.h"
#include "filesystem/FileDeletion.h"
#include "filesystem/FileErrors.h"
#include "filesystem/HeldFolders.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/LongPathName.h"
#include "filesystem/PathUtils.h"
#include "filesystem/TrustedOwners.h"
#include "giveback/GiveBackDecision.h"
#include "giveback/GiveBackRead.h"
#include "textfile/TextFileWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane {
namespace {

using LogLine::GiveBackLine;

constexpr std::int32_t kCannotRead = MessageNumber::CannotRead;
constexpr std::int32_t kCannotWrite = MessageNumber::CannotWrite;
constexpr std::int32_t kBehindLink = MessageNumber::BehindLink;

[[noreturn]] void Fail(std::int32_t number, const std::wstring& path,
                       const std::wstring& second = std::wstring()) {
    throw FileFailure(number, path, second);
}

void Warn(Reporter& reporter, std::int32_t number, const std::wstring& path,
          const std::wstring& second = std::wstring()) {
    reporter.Report(FileFailure(number, path, second));
}

// The name the record knows `path` by (LongPathName); a file whose name
// cannot be learnt is not written.
std::wstring RecordNameOf(const std::wstring& path) {
    std::wstring name;
    if (!LongPathName(path, name)) Fail(kCannotWrite, path);
    return name;
}

// The give-back of one set's files.
class SetGiveBack {
  public:
    SetGiveBack(const FileSet& set, ProductRecord& record, Reporter& reporter,
                TrustedOwners& owners)
        : set_(set),
          record_(record),
          reporter_(reporter),
          owners_(owners),
          top_(TrustedFolderOf(set)),
          links_(top_) {}

    // Gives `entry`'s file back. Raises the file's failure; what this file's
    // own backup in the uninstall's record names is then in Written().
    void File(const GiveBackEntry& entry);

    // The uninstall's record entry of the file written last (empty BackupPath
    // before any), and the name the record knows it by.
    const FileEntry& Written() const { return written_; }
    const std::wstring& WrittenName() const { return writtenName_; }

  private:
    // False when the path is missing; raises for a link or a check that
    // could not be made.
    bool Check(const std::wstring& path, std::wstring& finalPath) {
        return CheckGiveBackPath(links_, path, finalPath);
    }

    // False when a folder on the way is not there: the file is missing.
    bool HoldFolders(const std::wstring& path) {
        switch (folders_.Hold(top_, FolderOf(NormalizePath(path)))) {
            case FolderHold::Held:
                return true;
            case FolderHold::Missing:
                return false;
            case FolderHold::NotHeld:
                Fail(MessageNumber::FolderNotHeld, path);
            case FolderHold::InUse:
                Fail(MessageNumber::FolderInUse, path);
            case FolderHold::Link:
                Fail(kBehindLink, path);
        }
        Fail(kCannotRead, path);
    }

    void Done(const GiveBackEntry& entry, std::optional<GiveBackLine> line) {
        if (line) reporter_.Inform(LogLine::GaveBack(set_.Key, entry.Path, *line));
        if (!StageGiveBackDrop(entry.Path, record_.ProductCode())) {
            Warn(reporter_, MessageNumber::GiveBackEntryLeft, entry.Path, entry.BackupPath);
        }
    }

    void GiveBackCreated(const GiveBackEntry& entry, GiveBackOutcome outcome, HeldRead& current,
                         const std::wstring& finalPath);
    void WriteOver(const std::wstring& path, HeldRead& current, const std::wstring& text,
                   TextEncoding encoding);
    std::wstring WriteBeside(const std::wstring& path, const TextFileContent& original);

    const FileSet& set_;
    ProductRecord& record_;
    Reporter& reporter_;
    TrustedOwners& owners_;
    const std::wstring top_;
    LinkChecker links_;
    HeldFolders folders_;
    FileEntry written_;
    std::wstring writtenName_;
};

void SetGiveBack::File(const GiveBackEntry& entry) {
    written_ = FileEntry();
    writtenName_.clear();
    const std::wstring& path = entry.Path;
    std::wstring finalPath;
    HeldRead current;
    const bool found =
        HoldFolders(path) && Check(path, finalPath) && OpenAndRead(path, finalPath, current);
    HeldRead original;
    const OriginalRead readOriginal = [&]() -> const FoundFile* {
        std::wstring originalPath;
        if (!Check(entry.BackupPath, originalPath) ||
            !OpenAndRead(entry.BackupPath, originalPath, original)) {
            return nullptr;
        }
        return &original.found;
    };
    const GiveBackDecision decision =
        DecideGiveBack(set_, entry, found ? &current.found : nullptr, readOriginal);
    switch (decision.outcome) {
        case GiveBackOutcome::Missing:
            Done(entry, GiveBackLine::Missing);
            return;
        case GiveBackOutcome::AlreadyOriginal:
            Done(entry, GiveBackLine::AlreadyOriginal);
            return;
        case GiveBackOutcome::CreatedDeleted:
        case GiveBackOutcome::CreatedKept:
            GiveBackCreated(entry, decision.outcome, current, finalPath);
            return;
        case GiveBackOutcome::OriginalNotKept:
            Fail(MessageNumber::OriginalNotKept, path, entry.BackupPath);
        case GiveBackOutcome::Original:
            WriteOver(path, current, decision.original->text, decision.original->encoding);
            Done(entry, GiveBackLine::Original);
            return;
        case GiveBackOutcome::Merged:
            WriteOver(path, current, decision.merged, current.found.content.encoding);
            Done(entry, GiveBackLine::Merged);
            return;
        case GiveBackOutcome::Conflict:
            break;
    }
    current.file.reset();
    const std::wstring beside = WriteBeside(path, *decision.original);
    Warn(reporter_, MessageNumber::GiveBackConflict, path, beside);
    Done(entry, std::nullopt);
}

void SetGiveBack::GiveBackCreated(const GiveBackEntry& entry, GiveBackOutcome outcome,
                                  HeldRead& current, const std::wstring& finalPath) {
    // The file is deleted by the identity of the handle just hashed, not by
    // the one recorded when it was made: a rolled-back uninstall made it
    // again as a copy, with an identity of its own.
    FileIdentity made;
    if (!current.file->Identity(made)) {
        Warn(reporter_, MessageNumber::CreatedFileChangedSince, entry.Path);
        Done(entry, std::nullopt);
        return;
    }
    if (outcome != GiveBackOutcome::CreatedDeleted) {
        Warn(reporter_, MessageNumber::CreatedFileChangedSince, entry.Path);
        Done(entry, std::nullopt);
        return;
    }
    // Its backup in the uninstall's record makes it again at rollback.
    written_.Path = entry.Path;
    writtenName_ = RecordNameOf(entry.Path);
    CreateBackup(written_, writtenName_, record_, current.Original());
    current.file.reset();
    // As at rollback, a file another account owns (a user who took it over)
    // is not the installation's to delete.
    switch (DeleteFileLeadingTo(entry.Path, finalPath, &made, &owners_)) {
        case Deletion::Deleted:
            Done(entry, GiveBackLine::CreatedDeleted);
            return;
        case Deletion::AnotherFile:
        case Deletion::AnotherOwner:
            Warn(reporter_, MessageNumber::CreatedFileChangedSince, entry.Path);
            Done(entry, std::nullopt);
            return;
        case Deletion::LedElsewhere:
            Fail(kBehindLink, entry.Path);
        case Deletion::OwnerUnknown:
        case Deletion::Failed:
            break;
    }
    Fail(kCannotWrite, entry.Path);
}

void SetGiveBack::WriteOver(const std::wstring& path, HeldRead& current, const std::wstring& text,
                            TextEncoding encoding) {
    if (!current.file->MakeWritable()) Fail(kCannotWrite, path);
    written_.Path = path;
    writtenName_ = RecordNameOf(path);
    CreateBackup(written_, writtenName_, record_, current.Original());
    WriteMode mode;
    mode.held = &*current.file;
    WriteFailure failure = WriteFailure::Unknown;
    const WholeText source(text);
    if (!WriteTextFile(path, source, encoding, mode, failure) ||
        !current.file->RestoreAttributes()) {
        Fail(failure == WriteFailure::NotHeld ? MessageNumber::NotInCodePage : kCannotWrite, path);
    }
}

std::wstring SetGiveBack::WriteBeside(const std::wstring& path, const TextFileContent& original) {
    for (int number = 0; number < kBesideNames; ++number) {
        const std::wstring candidate = BesideNameOf(path, number);
        std::wstring finalPath;
        if (Check(candidate, finalPath)) continue;
        FileEntry made;
        made.Path = candidate;
        made.LeadsTo = finalPath;
        const std::wstring name = RecordNameOf(candidate);
        RecordCreatedFile(made, name, record_);
        WriteMode mode;
        mode.createNew = true;
        mode.leadsTo = finalPath;
        std::optional<FileIdentity> identity;
        mode.made = &identity;
        WriteFailure failure = WriteFailure::Unknown;
        const WholeText source(original.text);
        const bool written = WriteTextFile(candidate, source, original.encoding, mode, failure);
        const bool identified = !identity || RecordCreatedIdentity(made, name, record_, *identity);
        if (!written) {
            if (failure == WriteFailure::NameTaken) {
                ForgetCreatedFile(name, record_);
                continue;
            }
            Fail(failure == WriteFailure::LedElsewhere ? kBehindLink : kCannotWrite, candidate);
        }
        if (!identified) Fail(kCannotWrite, candidate);
        return candidate;
    }
    Fail(kCannotWrite, path);
}

// A failed file's report names its set after the file.
void ReportFileFailure(Reporter& reporter, const FileSet& set, const std::wstring& path) noexcept {
    try {
        Exception caught = CaughtFailure(L"The give-back of " + path);
        if (caught.ErrorNumber != 0 && caught.ArgumentCount() == 1) caught.AddArgument(set.Key);
        reporter.Report(caught);
    } catch (...) {
    }
}

// Undoes what a hand-over of `path` staged, as far as the registry lets it.
void DropHandOver(const std::wstring& path, const std::wstring& from, const std::wstring& to) {
    DropPending(path, to);
    DropPendingMark(path, to);
    DropPending(path, from);
}

// In the removal of this version by a major upgrade, the entry goes to the
// store of the version `to` that replaces it, with the kept original it names,
// rather than the file being given back only for the new version to change
// it again. When the new version was installed first and keeps the file
// already, its entry gets the first original (what it kept then was this
// version's change, which goes at the commit); else a mark has the new
// version's next update take the entry over for its set of the same Key, or
// give the file back when it has no such set. False, with nothing staged,
// when the store refused.
bool HandOver(const GiveBackEntry& entry, const std::wstring& from, const std::wstring& to) {
    GiveBackEntry handed = entry;
    GiveBackEntry theirs;
    const bool keptAlready = LookUpGiveBackEntry(entry.Path, to, theirs);
    if (keptAlready) {
        handed.LeftHash = theirs.LeftHash;
        handed.SetKey = theirs.SetKey;
    }
    if (StageGiveBackEntry(handed, to) &&
        (keptAlready || StageHandOverMark(entry.Path, from, to)) &&
        StageGiveBackHandOff(entry.Path, from)) {
        return true;
    }
    DropHandOver(entry.Path, from, to);
    return false;
}

// One entry of `set`: handed over to the version that replaces this one, or
// given back.
void GiveBackOrHandOver(SetGiveBack& pass, const FileSet& set, const GiveBackEntry& entry,
                        const std::wstring& from, const std::wstring& to, Reporter& reporter) {
    if (!to.empty() && to != from) {
        if (HandOver(entry, from, to)) {
            reporter.Inform(LogLine::HandedOver(set.Key, entry.Path, to));
            return;
        }
        Warn(reporter, MessageNumber::HandOverFailed, entry.Path, to);
    }
    pass.File(entry);
}

// One set's files; false when one failed.
bool GiveBackSet(const FileSet& set, const std::wstring& upgrading, ProductRecord& record,
                 Reporter& reporter, TrustedOwners& owners) {
    bool whole = true;
    const std::vector<GiveBackEntry> entries = ReadGiveBackEntries(record.ProductCode(), &whole);
    if (!whole) {
        reporter.Report(
            Exception(MessageNumber::GiveBackStoreUnreadable, {set.Key.c_str(), nullptr}));
    }
    SetGiveBack pass(set, record, reporter, owners);
    bool failed = !whole;
    for (const GiveBackEntry& entry : entries) {
        if (entry.SetKey != set.Key) continue;
        try {
            GiveBackOrHandOver(pass, set, entry, record.ProductCode(), upgrading, reporter);
        } catch (...) {
            ReportFileFailure(reporter, set, entry.Path);
            failed = true;
            // Without StopOnError the uninstall goes on: a file left half
            // written gets its text back from its own backup at once.
            if ((set.Options & SetOption::StopOnError) == 0 &&
                IsBackupPath(pass.Written().BackupPath)) {
                RestoreFile(pass.Written(), pass.WrittenName(), record, reporter);
            }
        }
    }
    return !failed;
}

}  // namespace

bool GiveBackSets(const TxtManager& manager, ProductRecord& record, Reporter& reporter) {
    try {
        // One owner check for the whole give-back: the accounts an owner is
        // compared with are made or asked for once.
        TrustedOwners owners;
        for (const FileSet& set : manager.FileSets) {
            if (!set.GivingBack) continue;
            if (!GiveBackSet(set, manager.UpgradingProductCode, record, reporter, owners) &&
                (set.Options & SetOption::StopOnError) != 0) {
                return false;
            }
        }
        return true;
    } catch (...) {
        try {
            reporter.Report(CaughtFailure(L"The give-back of the files"));
        } catch (...) {
        }
        return false;
    }
}

namespace {

// The set of `manager` with GiveBackOnUninstall whose Key is `key`; null
// without one.
const FileSet* GivingBackSetOf(const TxtManager& manager, const std::wstring& key) {
    for (const FileSet& set : manager.FileSets) {
        if (set.Key == key && (set.Options & SetOption::GiveBackOnUninstall) != 0) return &set;
    }
    return nullptr;
}

// One entry that an older version handed over: taken over by the set of the
// same Key that this installation runs (its update then keeps the first
// original, as a repair does), left to the give-back of that set when this
// run removes it, or given back now without a set. Raises the give-back's
// failure; the mark then stays for the next run.
void TakeOverOrGiveBack(const TxtManager& manager, const HandedOver& mark,
                        const GiveBackEntry& entry, ProductRecord& record, Reporter& reporter,
                        TrustedOwners& owners, FileEntry& written, std::wstring& writtenName) {
    const FileSet* set = GivingBackSetOf(manager, entry.SetKey);
    if (set != nullptr && !set->GivingBack) {
        reporter.Inform(LogLine::TookOver(set->Key, entry.Path, mark.FromProduct));
    } else if (set == nullptr) {
        // The older version's rules are not known here: with none, a file
        // changed since keeps its text and gets its original beside it.
        FileSet none;
        none.Key = entry.SetKey;
        SetGiveBack pass(none, record, reporter, owners);
        try {
            pass.File(entry);
        } catch (...) {
            written = pass.Written();
            writtenName = pass.WrittenName();
            throw;
        }
    }
    if (!StageHandOverMarkDrop(entry.Path, record.ProductCode())) {
        Warn(reporter, MessageNumber::GiveBackEntryLeft, entry.Path, entry.BackupPath);
    }
}

}  // namespace

void TakeOverHandedFiles(const TxtManager& manager, ProductRecord& record,
                         Reporter& reporter) noexcept {
    try {
        const std::wstring& productCode = record.ProductCode();
        bool whole = true;
        const std::vector<HandedOver> marks = ReadHandedOver(productCode, &whole);
        if (!whole) {
            reporter.Report(
                Exception(MessageNumber::HandedOverUnreadable, {productCode.c_str(), nullptr}));
        }
        TrustedOwners owners;
        for (const HandedOver& mark : marks) {
            GiveBackEntry entry;
            if (!LookUpGiveBackEntry(mark.Path, productCode, entry)) {
                StageHandOverMarkDrop(mark.Path, productCode);
                continue;
            }
            FileEntry written;
            std::wstring writtenName;
            try {
                TakeOverOrGiveBack(manager, mark, entry, record, reporter, owners, written,
                                   writtenName);
            } catch (...) {
                FileSet none;
                none.Key = entry.SetKey;
                ReportFileFailure(reporter, none, entry.Path);
                if (IsBackupPath(written.BackupPath)) {
                    RestoreFile(written, writtenName, record, reporter);
                }
            }
        }
    } catch (...) {
        try {
            reporter.Report(CaughtFailure(L"The take-over of the files an older version kept"));
        } catch (...) {
        }
    }
}

namespace {

// Deletes the kept original of a file given back; false when it stays.
bool DeleteKeptOriginal(const GiveBackEntry& entry, TrustedOwners& owners) {
    if (entry.Created()) return true;
    std::wstring finalPath;
    switch (CheckForLinks(entry.BackupPath, std::wstring(), finalPath)) {
        case LinkCheck::Missing:
            return true;
        case LinkCheck::NoLink:
            break;
        case LinkCheck::Link:
        case LinkCheck::Unknown:
            return false;
    }
    if (MatchBackupName(entry.Path, entry.BackupPath) != BackupNameMatch::Made) return false;
    // Only a trusted account's file goes: another file under its name is a
    // user's, planted there.
    const Deletion deletion = DeleteFileLeadingTo(entry.BackupPath, finalPath, nullptr, &owners);
    return deletion == Deletion::Deleted ||
           (deletion == Deletion::Failed && IsNotFound(GetLastError()));
}

}  // namespace

void CommitGiveBacks(GiveBackStore& store, Reporter& reporter) noexcept {
    const std::wstring& productCode = store.ProductCode();
    if (productCode.empty()) return;
    try {
        TrustedOwners owners;
        for (const PendingGiveBack& pending : ReadPendingGiveBacks(productCode)) {
            GiveBackEntry committed;
            const bool known = !pending.IsMark() && store.LookUp(pending.Path, committed);
            // The kept original goes with its entry, and when the entry names
            // another one now (a newer version's entry got the first original
            // in place of what it had kept); never when it was handed over.
            const bool originalGoes =
                known && !pending.keepOriginal &&
                (pending.drop ||
                 (!committed.Created() && committed.BackupPath != pending.entry.BackupPath));
            if (originalGoes && !DeleteKeptOriginal(committed, owners)) {
                Warn(reporter, MessageNumber::GiveBackEntryLeft, pending.Path,
                     committed.BackupPath);
                DropPending(pending.Path, productCode);
                continue;
            }
            if (!CarryOutPending(pending, productCode)) {
                Warn(reporter, MessageNumber::GiveBackEntryLeft, pending.Path,
                     pending.drop ? committed.BackupPath : pending.entry.BackupPath);
            }
        }
        store.RemoveIfEmpty();
    } catch (...) {
        try {
            reporter.Report(CaughtFailure(L"The commit of the give-back store"));
        } catch (...) {
        }
    }
}

void RollBackGiveBacks(const std::wstring& productCode, Reporter& reporter) noexcept {
    if (productCode.empty()) return;
    try {
        for (const PendingGiveBack& pending : ReadPendingGiveBacks(productCode)) {
            if (!DropPending(pending.Path, productCode)) {
                Warn(reporter, MessageNumber::GiveBackEntryLeft, pending.Path,
                     pending.entry.BackupPath);
            }
        }
        RemoveEmptyGiveBackStore(productCode);
    } catch (...) {
        try {
            reporter.Report(CaughtFailure(L"The rollback of the give-back store"));
        } catch (...) {
        }
    }
}

}  // namespace morvane
