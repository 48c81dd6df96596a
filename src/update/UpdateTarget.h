// Where the update pass puts what it does. The pass decides, from the files
// as they are and the rules, what each file becomes; a target carries that
// out. The installation's target is the disk with the backups next to each
// file and the product's record in the registry (DiskTarget); a preview
// keeps the same steps for itself and changes nothing of the machine.
#pragma once

#include <string>
#include <vector>

#include "backup/OriginalFile.h"
#include "errors/Exception.h"
#include "installer/MsiApi.h"
#include "model/FileEntry.h"
#include "model/FileSet.h"
#include "textfile/TextEncoding.h"
#include "update/PassReport.h"
#include "textfile/TextFileWriter.h"
#include "textfile/TextPieces.h"

namespace morvane {

class UpdateTarget {
  public:
    virtual ~UpdateTarget() = default;

    // The backups that the product's record names when a pass begins; the
    // pass never updates them.
    virtual std::vector<std::wstring> RecordedBackups(const std::wstring& productCode) = 0;
    // Before an existing file is written: its backup and its record entry,
    // made from the file as its update read it and holds it. On success
    // entry.BackupPath names the backup. When the file must not be written,
    // raises its failure (an Exception naming the file: 4119 for a backup
    // that was made elsewhere than beside the file, a folder swapped for a
    // link, and deleted again; else 4116).
    virtual void BackUp(FileEntry& entry, const std::wstring& productCode,
                        const OriginalFile& original) = 0;
    // Before a missing file is created: its record entry ("*"). Raises the
    // file's failure (4116) when the file must not be created.
    virtual void RecordCreated(FileEntry& entry, const std::wstring& productCode) = 0;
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
    virtual bool RecordCreatedIdentity(FileEntry& entry, const std::wstring& productCode,
                                       const FileIdentity& made) {
        (void)entry, (void)productCode, (void)made;
        return true;
    }
    // After a Write that found the name taken: the entry RecordCreated wrote
    // goes again. False when it could not.
    virtual bool ForgetCreated(const FileEntry& entry, const std::wstring& productCode) = 0;
    // Undoes the update of one failed file of a set without StopOnError;
    // what cannot be undone is reported through `install`.
    virtual void Restore(const FileEntry& entry, const std::wstring& productCode,
                         MSIHANDLE install) = 0;
    // After a successful pass when no rollback will come: the backups that
    // are not kept and the product's record go, as at commit; what cannot go
    // is reported through `install`.
    virtual void FinishWithoutRollback(const std::wstring& productCode, MSIHANDLE install) = 0;
    // After a failed pass when no rollback will come, nor a commit: the
    // backups and the record stay, each entry the record holds named through
    // `install`. Nothing by default.
    virtual void LeaveWithoutRollback(const std::wstring& productCode, MSIHANDLE install) {
        (void)productCode, (void)install;
    }
    // Reports a failure of the pass (a file, a set or the whole run) that
    // the installer handle `install` would log.
    virtual void Report(const Exception& failure, MSIHANDLE install) = 0;

    // Before the pass updates a file of `set`: the file it is at. Nothing by
    // default.
    virtual void FileBegins(const FileSet& set, const FileEntry& entry, MSIHANDLE install) {
        (void)set, (void)entry, (void)install;
    }
    // The pass went `ticks` further through its share of the progress bar
    // (SetProgress.h). Nothing by default.
    virtual void Advanced(int ticks, MSIHANDLE install) { (void)ticks, (void)install; }
    // After each file of `set` the pass dealt with (a failed one after its
    // restore): how it came out, its encoding, and how many matches each of
    // the set's replace rules that ran on it replaced. Files the pass leaves
    // alone as the product's own backups are not told. Nothing by default.
    virtual void FileDone(const FileSet& set, const FileEntry& entry, const FileReport& report,
                          MSIHANDLE install) {
        (void)set, (void)entry, (void)report, (void)install;
    }
    // After the last file of `set`, also when a failed file stopped the set:
    // its files by outcome and every replace rule's matches over them, in
    // Order. Nothing by default.
    virtual void SetDone(const FileSet& set, const SetReport& report, MSIHANDLE install) {
        (void)set, (void)report, (void)install;
    }
};

// The installation's target: backups beside the files and the record in the
// registry (Backups.h), texts written in their encodings (TextFileWriter.h),
// failures reported to the installer (ErrorReport.h). One for the process;
// it holds no state.
UpdateTarget& DiskTarget();

}  // namespace morvane
