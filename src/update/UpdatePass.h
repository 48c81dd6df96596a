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
#include "update/TextBeforeRules.h"
#include "update/UpdateTarget.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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
    // Updates the set's files in turn, resolving them first if that has not
    // been done, except those `backups` names, which stay as they are; each
    // backup made joins `backups`. Whatever keeps the set from being searched
    // or a file from being checked or updated is reported, naming the set
    // (and the file or rule), and fails the action only with StopOnError;
    // without it a failed file is restored on the spot and the set goes on.
    // A MustMatch rule that matched in none of the set's files is reported
    // when no file failed. A cancel the observer reports as a file begins
    // stops the set before that file and fails the action. False when the
    // action must fail. Never raises.
    bool UpdateSet(FileSet& set, OwnBackups& backups);
    // Brings one file to what the set's rules, in Order, make of its text:
    // a changed file is recorded and backed up before the new text is
    // written in its own encoding, and a missing file is recorded and
    // created. The one open that reads the file decides whether it is
    // missing; every check that can fail the file comes before its backup,
    // and the folders from the set's Directory down to it stay held until it
    // is done. A file that fails is reported once, naming it, its set and the
    // rule that failed it (if one did), and the answer is false; a file too
    // large to hold fails as too large, never as unreadable. A file that is
    // not text is left alone and is no failure. How the file came out goes to
    // update.report, and the file is let go (update.held) before the answer.
    // Never raises.
    bool UpdateFile(FileUpdate& update, const FileSet& set, SetGuards& guards);

    // The room of one file's buffers (its bytes, its text, the copy of its
    // text before the rules), handed from each file to the next: fresh
    // buffers for every file would each cost their pages anew. Room beyond
    // kKeptRoom is let go with its file.
    struct Room {
        static constexpr std::size_t kKeptRoom = std::size_t{1} << 20;
        std::vector<unsigned char> bytes;
        std::wstring text;
        std::wstring before;
    };
    // Takes the room a file's update is done with, and the room of the copy
    // of its text before the rules alone (`before` is reset).
    void KeepRoom(FileUpdate& update, std::optional<TextBeforeRules>& before);
    void KeepCopyRoom(std::optional<TextBeforeRules>& before);

    TxtManager& manager_;
    UpdateTarget& target_;
    PassObserver& observer_;
    Room room_;
    const StreamLimits limits_;
};

}  // namespace morvane
