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
#include "filesystem/PathUtils.h"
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

// The give-back of one set's files.
class SetGiveBack {
  public:
    SetGiveBack(const FileSet& set, ProductRecord& record, Reporter& reporter)
        : set_(set),
          record_(record),
          reporter_(reporter),
          top_(TrustedFolderOf(set)),
          links_(top_) {}

    // Gives `entry`'s file back. Raises the file's failure; what this file's
    // own backup in the uninstall's record names is then in Written().
    void File(const GiveBackEntry& entry);

    // The uninstall's record entry of the file written last (empty BackupPath
    // before any).
    const FileEntry& Written() const { return written_; }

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
    const std::wstring top_;
    LinkChecker links_;
    HeldFolders folders_;
    FileEntry written_;
};

void SetGiveBack::File(const GiveBackEntry& entry) {
    written_ = FileEntry();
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
    CreateBackup(written_, record_, current.Original());
    current.file.reset();
    // As at rollback, a file another account owns (a user who took it over)
    // is not the installation's to delete.
    switch (DeleteFileLeadingTo(entry.Path, finalPath, &made, Owners::Trusted)) {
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
    CreateBackup(written_, record_, current.Original());
    WriteMode mode;
    mode.held = current.file->Handle();
    WriteFailure failure;
    const WholeText source(text);
    if (!WriteTextFile(path, source, encoding, mode, failure) ||
        !current.file->RestoreAttributes()) {
        Fail(failure.notHeld ? MessageNumber::NotInCodePage : kCannotWrite, path);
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
        RecordCreatedFile(made, record_);
        WriteMode mode;
        mode.createNew = true;
        mode.leadsTo = finalPath;
        std::optional<FileIdentity> identity;
        mode.made = &identity;
        WriteFailure failure;
        const WholeText source(original.text);
        const bool written = WriteTextFile(candidate, source, original.encoding, mode, failure);
        const bool identified = !identity || RecordCreatedIdentity(made, record_, *identity);
        if (!written) {
            if (failure.nameTaken) {
                ForgetCreatedFile(made, record_);
                continue;
            }
            Fail(failure.ledElsewhere ? kBehindLink : kCannotWrite, candidate);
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

// One set's files; false when one failed.
bool GiveBackSet(const FileSet& set, ProductRecord& record, Reporter& reporter) {
    bool whole = true;
    const std::vector<GiveBackEntry> entries = ReadGiveBackEntries(record.ProductCode(), &whole);
    if (!whole) {
        reporter.Report(
            Exception(MessageNumber::GiveBackStoreUnreadable, {set.Key.c_str(), nullptr}));
    }
    SetGiveBack pass(set, record, reporter);
    bool failed = !whole;
    for (const GiveBackEntry& entry : entries) {
        if (entry.SetKey != set.Key) continue;
        try {
            pass.File(entry);
        } catch (...) {
            ReportFileFailure(reporter, set, entry.Path);
            failed = true;
            // Without StopOnError the uninstall goes on: a file left half
            // written gets its text back from its own backup at once.
            if ((set.Options & SetOption::StopOnError) == 0 &&
                IsBackupPath(pass.Written().BackupPath)) {
                RestoreFile(pass.Written(), record, reporter);
            }
        }
    }
    return !failed;
}

}  // namespace

bool GiveBackSets(const TxtManager& manager, ProductRecord& record, Reporter& reporter) {
    try {
        for (const FileSet& set : manager.FileSets) {
            if (!set.GivingBack) continue;
            if (!GiveBackSet(set, record, reporter) &&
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

// Deletes the kept original of a file given back; false when it stays.
bool DeleteKeptOriginal(const GiveBackEntry& entry) {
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
    return DeleteFileLeadingTo(entry.BackupPath, finalPath) == Deletion::Deleted ||
           IsNotFound(GetLastError());
}

}  // namespace

void CommitGiveBacks(GiveBackStore& store, Reporter& reporter) noexcept {
    const std::wstring& productCode = store.ProductCode();
    if (productCode.empty()) return;
    try {
        for (const PendingGiveBack& pending : ReadPendingGiveBacks(productCode)) {
            GiveBackEntry committed;
            const bool known = store.LookUp(pending.Path, committed);
            if (pending.drop && known && !DeleteKeptOriginal(committed)) {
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
