// What the update pass says while it runs: the file it is at, its progress,
// how each file and set came out, and every failure and information line it
// or the steps it takes (a restore, the end of a pass without rollback) have
// to tell. The pass is given one when it is made and says everything through
// it. An installation's observer shows it to the installer; a preview and
// the tests keep it.
#pragma once

#include "errors/Reporter.h"
#include "backup/FileEntry.h"
#include "model/FileSet.h"
#include "update/PassReport.h"

namespace morvane {

class PassObserver : public Reporter {
  public:
    // Before the pass updates a file of `set`: the file it is at.
    virtual void FileBegins(const FileSet& set, const FileEntry& entry) { (void)set, (void)entry; }
    // The pass went `ticks` further through its share of the progress bar
    // (SetProgress.h); may be 0.
    virtual void Advanced(int ticks) { (void)ticks; }
    // After each file of `set` the pass dealt with (a failed one after its
    // restore): how it came out, its encoding, and how many matches each of
    // the set's replace rules that ran on it replaced. Files the pass leaves
    // alone as the product's own backups are not told.
    virtual void FileDone(const FileSet& set, const FileEntry& entry, const FileReport& report) {
        (void)set, (void)entry, (void)report;
    }
    // After the last file of `set`, also when a failed file stopped the set:
    // its files by outcome and every replace rule's matches over them, in
    // Order.
    virtual void SetDone(const FileSet& set, const SetReport& report) { (void)set, (void)report; }
    // Whether the user asked the installation to stop. The pass asks as
    // each file begins: the set stops there as a failed one, and the
    // installer's rollback follows. False by default.
    virtual bool CancelAsked() { return false; }
    // The set stops before `next` because the user asked to cancel; SetDone
    // follows.
    virtual void StoppedByCancel(const FileSet& set, const FileEntry& next) {
        (void)set, (void)next;
    }
    // After the last set: whatever the observer kept back to tell goes now.
    virtual void PassEnds() {}
};

}  // namespace morvane
