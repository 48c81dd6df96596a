#include "preview/PreviewTarget.h"

#include "backup/BackupRecord.h"
#include "errors/Exception.h"
#include "errors/MessageNumbers.h"
#include "filesystem/Win32Api.h"
#include "textfile/TextFileReader.h"
#include "textfile/TextFileWriter.h"

namespace morvane::tool {

void PreviewTarget::BackUp(FileEntry& entry, const std::wstring&, const OriginalFile& original) {
    // No backup is made: the copy's text is kept in memory instead, for the
    // diff and for Restore, read again through the handle the pass holds.
    Snapshot snapshot;
    snapshot.existed = true;
    TextFileContent content;
    if (!original.file.Rewind()) throw FileFailure(MessageNumber::CannotWrite, entry.Path);
    switch (ReadOpenTextFile(original.file.Handle(), original.file.Facts().size, content)) {
        case ReadOutcome::Read:
            break;
        case ReadOutcome::TooLarge:
            // The preview holds each text whole for its diff, also that of a
            // file the installation goes through a piece at a time.
            throw FileFailure(MessageNumber::FileTooLarge, entry.Path);
        default:
            throw FileFailure(MessageNumber::CannotWrite, entry.Path);
    }
    snapshot.encoding = content.encoding;
    snapshot.text = std::move(content.text);
    if (changes_.count(entry.Path) == 0) {
        PreviewChange change;
        change.before = snapshot.text;
        change.beforeEncoding = snapshot.encoding;
        changes_.emplace(entry.Path, change);
    }
    snapshots_[entry.Path] = std::move(snapshot);
    // The name the first backup would take; none is made.
    entry.BackupPath = BackupNameOf(entry.Path, 0);
}

void PreviewTarget::RecordCreated(FileEntry& entry, const std::wstring&) {
    if (changes_.count(entry.Path) == 0) {
        PreviewChange change;
        change.created = true;
        changes_.emplace(entry.Path, change);
    }
    snapshots_[entry.Path] = Snapshot();
    entry.BackupPath = kCreatedFileMarker;
}

bool PreviewTarget::Write(const FileEntry& entry, const TextSource& source, TextEncoding encoding,
                          const WriteMode& mode, WriteFailure& failure) {
    const auto found = changes_.find(entry.Path);
    if (found == changes_.end()) return false;  // the pass backs up or records first
    // The preview shows the whole text, so it is made whole.
    std::wstring text;
    StringSink collected(text);
    if (!source.SendTo(collected)) return false;
    if (!WriteTextFile(entry.Path, WholeText(text), encoding, mode, failure)) return false;
    found->second.after = text;
    found->second.encoding = encoding;
    return true;
}

bool PreviewTarget::ForgetCreated(const FileEntry& entry, const std::wstring&) {
    const auto found = changes_.find(entry.Path);
    if (found != changes_.end() && found->second.created) changes_.erase(found);
    snapshots_.erase(entry.Path);
    return true;
}

void PreviewTarget::Restore(const FileEntry& entry, const std::wstring&, Reporter&) {
    // A file that failed before its backup or record has nothing to undo.
    if (entry.BackupPath.empty()) return;
    const auto snapshot = snapshots_.find(entry.Path);
    const auto change = changes_.find(entry.Path);
    if (snapshot == snapshots_.end() || change == changes_.end()) return;
    // Back to what this file's update found, as the installation's restore
    // from the backup made at that update.
    if (!snapshot->second.existed) {
        DeleteFileW(entry.Path.c_str());
        changes_.erase(change);
    } else {
        WriteTextFile(entry.Path, snapshot->second.text, snapshot->second.encoding, false);
        if (!change->second.created && change->second.before == snapshot->second.text) {
            changes_.erase(change);
        } else {
            change->second.after = snapshot->second.text;
        }
    }
    snapshots_.erase(snapshot);
}

void PreviewTarget::FinishWithoutRollback(Reporter&) { finished_ = true; }

void PreviewTarget::Report(const Exception& failure) { failures_.push_back(failure); }

void PreviewTarget::FileDone(const FileSet& set, const FileEntry& entry, const FileReport& report) {
    sets_[set.Key].files.push_back({entry.Path, report});
}

void PreviewTarget::SetDone(const FileSet& set, const SetReport& report) {
    sets_[set.Key].totals = report;
}

}  // namespace morvane::tool
