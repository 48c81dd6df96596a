// The update pass that the deferred update action runs over a TxtManager
// loaded in apply mode. Three levels, each catching everything raised inside
// it and reporting it once through the target (UpdateTarget::Report, with the
// manager's InstallHandle): the whole run, a file set, one file.
#pragma once

#include "backup/OwnBackups.h"
#include "installer/MsiApi.h"
#include "model/FileEntry.h"
#include "model/FileSet.h"
#include "model/TxtManager.h"
#include "update/UpdateTarget.h"

namespace morvane {

// Processes every file set in the order of FileSets, after reading once which
// backups the product's record names. 0 when every set succeeded; 1603 when
// a set failed: the later sets are not processed. With RollbackDisabled
// non-empty the backups that are not kept and the product's record are then
// dropped at once, as a commit would; after a failed pass they stay, each
// entry named, for the product's next pass or commit. Never raises.
UINT Run(TxtManager& manager);
// The same pass, with what it does carried out by `target`; the one above
// uses DiskTarget.
UINT Run(TxtManager& manager, UpdateTarget& target);

// Resolves the set's files if that has not been done, then updates each in
// turn, except the files that `backups` names, which are left as they are;
// each backup an update makes joins `backups`. A set whose Directory is not a fully qualified path
// changes nothing: it is reported (4120 with the set's Key and Directory) and fails the action only
// with StopOnError. A search of its folders that failed, and a file whose exclusion could not be
// checked, is reported (4112 with the search's pattern, or the file) and fails the action only with
// StopOnError; what it stands for is not updated. A failed file fails the set when it has
// StopOnError; otherwise it is restored on the spot and the set goes on. After the set's last file
// each replace rule with MustMatch that matched in none of its files (and no file failed) is
// reported (4123 with the set's Key and the rule's Order), which fails the set with StopOnError.
// The target is told each file as it begins (FileBegins) and ends (FileDone), the set (SetDone),
// and the progress (Advanced). False when the action must fail. Never raises.
bool Process(FileSet& set, const TxtManager& manager, UpdateTarget& target, OwnBackups& backups);

// Reads the file (if it exists), applies the set's rules in Order and, when
// the text changed, records and backs up the file before writing the new text
// in the file's encoding, or records and creates a missing file. The file is
// opened once to read it, and that open alone decides whether it exists: only
// "file not found" or "path not found" make it missing. A file that fails
// raises one of the Error table numbers 4158 (invalid name), 4112 (cannot be
// read, also for its size, its bytes would not survive being written back, or
// whether it lies behind a link cannot be told), 4119 (the file, or a folder
// from the set's Directory down to it, is a link: checked before the file is
// read, backed up and written), 4134 (another process has one of those
// folders open for renaming or deleting it: they are held open, so that none
// can be swapped for a link, from before the file is read until it is done),
// 4159 (a rule failed, also for the file's size), 4122 (an ANSI
// file's new text holds a character its code page cannot hold: found before the backup), 4140 (a
// file to create whose folder does not exist) or 4116 (no backup, no record entry, or the write
// failed or ran short), which is reported here; the answer is then false. A file with a NUL byte
// that is not UTF-16 is no text file: it is left alone, as NotText, and the answer is true. Never
// raises.
bool Update(FileEntry& entry, const TxtManager& manager, const FileSet& set,
            UpdateTarget& target = DiskTarget());

}  // namespace morvane
