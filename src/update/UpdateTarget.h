// What the update pass does to the machine. The pass decides, from the files
// as they are and the rules, what each file becomes; a target carries that
// out; what the pass says meanwhile goes to its PassObserver. The
// installation's target is the disk with the backups next to each file and
// the product's record in the registry (DiskTarget); a preview keeps the same
// steps for itself and changes nothing of the machine. A target works for
// one product: the one whose record it was made with. The steps on one file
// take `name`, the file's long name under which the record knows it
// (FileUpdate::longName).
#pragma once

#include <string>
#include <vector>

#include "backup/GiveBackStore.h"
#include "backup/OriginalFile.h"
#include "errors/Exception.h"
#include "errors/Reporter.h"
#include "backup/FileEntry.h"
#include "textfile/TextEncoding.h"
#include "textfile/TextFileWriter.h"
#include "textfile/TextPieces.h"

namespace morvane {

class UpdateTarget {
  public:
    virtual ~UpdateTarget() = default;

    // The backups that the product's record names when a pass begins; the
    // pass never updates them.
    virtual std::vector<std::wstring> RecordedBackups() = 0;
    // Before an existing file is written: its backup and its record entry,
    // made from the file as its update read it and holds it. On success
    // entry.BackupPath names the backup. When the file must not be written,
    // raises its failure, an Exception naming the file: BehindLink for a
    // backup made elsewhere than beside the file (a folder swapped for a
    // link; deleted again), else CannotWrite.
    virtual void BackUp(FileEntry& entry, const std::wstring& name,
                        const OriginalFile& original) = 0;
    // Before a missing file is created: its record entry ("*"). Raises the
    // file's failure (CannotWrite) when the file must not be created.
    virtual void RecordCreated(FileEntry& entry, const std::wstring& name) = 0;
    // The file's new text in `encoding`, written as `mode` says (a file to
    // create where its link check said, or one that exists, through the
    // handle the update holds; TextFileWriter.h). The text may be made only as it is taken (a large
    // file's last rules). False when the text was not written; `failure` then
    // tells what the write could tell of why.
    virtual bool Write(const FileEntry& entry, const TextSource& text, TextEncoding encoding,
                       const WriteMode& mode, WriteFailure& failure) = 0;
    // After a Write that made the file RecordCreated recorded (whether or
    // not all its text got written): the entry keeps the made file's
    // identity. False when it could not. True by default, for a target that
    // makes no file.
    virtual bool RecordCreatedIdentity(FileEntry& entry, const std::wstring& name,
                                       const FileIdentity& made) {
        (void)entry, (void)name, (void)made;
        return true;
    }
    // After a Write that found the name taken: the entry RecordCreated wrote
    // goes again. False when it could not.
    virtual bool ForgetCreated(const FileEntry& entry, const std::wstring& name) = 0;
    // Undoes the update of one failed file of a set without StopOnError;
    // what cannot be undone goes to `reporter`.
    virtual void Restore(const FileEntry& entry, const std::wstring& name, Reporter& reporter) = 0;
    // After a successful pass when no rollback will come: the backups that
    // are not kept and the product's record go, as at commit; what cannot go
    // goes to `reporter`.
    virtual void FinishWithoutRollback(Reporter& reporter) = 0;
    // After a failed pass when no rollback will come, nor a commit: the
    // backups and the record stay, each entry the record holds named to
    // `reporter`. Nothing by default.
    virtual void LeaveWithoutRollback(Reporter& reporter) { (void)reporter; }
    // For a file of a set with GiveBackOnUninstall: the give-back entry of
    // `path` that this pass staged (an earlier set of the pass changed the
    // file), else the store's committed one (backup/GiveBackStore.h), whose
    // first original a repair or a second set keeps. False when there is
    // none; by default, for a target that keeps nothing.
    virtual bool KeptGiveBack(const std::wstring& path, GiveBackEntry& entry) {
        (void)path, (void)entry;
        return false;
    }
    // After such a file was written: its entry waits in the store for the
    // installation's commit. False when it could not. True by default.
    virtual bool StageGiveBack(const GiveBackEntry& entry) {
        (void)entry;
        return true;
    }
};

}  // namespace morvane
