// The update pass that the deferred update action runs over a TxtManager
// loaded in apply mode. Three levels, each catching everything raised inside
// it and reporting it once to the pass's observer: the whole run, a file set,
// one file.
#pragma once

#include "backup/OwnBackups.h"
#include "installer/MsiApi.h"
#include "backup/FileEntry.h"
#include "model/FileSet.h"
#include "model/TxtManager.h"
#include "update/FileUpdate.h"
#include "update/PassObserver.h"
#include "update/StreamedFile.h"
#include "update/UpdateTarget.h"

namespace morvane {

// One pass over `manager`'s sets: what it does to the machine is carried out
// by `target`, and everything it says (each file and set, the progress, every
// failure and information line, also those of a restore or of the end of a
// pass without rollback) goes to `observer`. The three outlive the pass.
class UpdatePass {
  public:
    // `limits` say which files go through their rules a piece at a time.
    UpdatePass(TxtManager& manager, UpdateTarget& target, PassObserver& observer,
               const StreamLimits& limits = StreamLimits());

    // Updates every file set in the order of FileSets, after reading once
    // which backups the product's record names. 0 when every set succeeded;
    // 1603 when a set failed: the later sets are not updated. With
    // RollbackDisabled non-empty the backups that are not kept and the
    // product's record are then dropped at once, as a commit would; after a
    // failed pass they stay, each entry named, for the product's next pass or
    // commit. Never raises.
    UINT Run();

  private:
    struct SetGuards;

    // UpdateEverySet, and what ends a pass without rollback: Run before the
    // observer's PassEnds.
    UINT UpdateAndFinish();
    // The sets in order, until one fails.
    UINT UpdateEverySet();
    // Resolves the set's files if that has not been done, then updates each
    // in turn, except the files that `backups` names, which are left as they
    // are; each backup an update makes joins `backups`. A set whose Directory
    // is not a fully qualified path changes nothing: it is reported (FolderNotAbsolute)
    // and fails the action only with StopOnError. A search of its folders
    // that failed, and a file whose exclusion could not be checked, is
    // reported (CannotRead) and fails the action only with StopOnError; what it
    // stands for is not updated. A failed file fails the set when it has
    // StopOnError; otherwise it is restored on the spot and the set goes on.
    // After the set's last file each replace rule with MustMatch that
    // matched in none of its files (and no file failed) is reported (RuleMatchedNothing),
    // which fails the set with StopOnError. When the observer says the user
    // asked to cancel (CancelAsked, asked as each file begins), the set stops
    // before that file (StoppedByCancel, SetDone) and fails the action.
    // False when the action must fail. Never raises.
    bool UpdateSet(FileSet& set, OwnBackups& backups);
    // Reads the file (if it exists), applies the set's rules in Order and,
    // when the text changed, records and backs up the file before writing the
    // new text in the file's encoding, or records and creates a missing file.
    // The file is opened once to read it, and that open alone decides whether
    // it exists: only "file not found" or "path not found" make it missing.
    // Every check that can fail the file is made before its backup, and the
    // folders from the set's Directory down to it are held until it is done.
    // A file that fails is reported once, naming it, its set and, when a rule
    // failed it, the rule; the answer is then false. A readable file whose
    // text, or a rule's result beside it, is more than the process can hold
    // in memory fails as FileTooLarge (or RuleTooLarge, naming the rule), not
    // as unreadable. A file with a NUL byte that is not UTF-16 is no text
    // file: it is left alone, as NotText, and the answer is true. How the file came out goes to
    // update.report; the file is let go (update.held) before the answer. Never raises.
    bool UpdateFile(FileUpdate& update, const FileSet& set, SetGuards& guards);

    TxtManager& manager_;
    UpdateTarget& target_;
    PassObserver& observer_;
    const StreamLimits limits_;
};

}  // namespace morvane
