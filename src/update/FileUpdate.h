// One file as the update pass carries it, from its first check to its log
// line: its record entry, the handle that holds it from its read to its
// write, what was read, the rules left for the write, what the rules did and
// how the file came out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backup/FileEntry.h"
#include "filesystem/HeldFile.h"
#include "textfile/TextFileReader.h"
#include "update/PassReport.h"
#include "update/ApplyRule.h"
#include "update/StreamedFile.h"

namespace morvane {

struct FileUpdate {
    explicit FileUpdate(FileEntry& fileEntry) : entry(fileEntry) {}
    FileUpdate(const FileUpdate&) = delete;
    FileUpdate& operator=(const FileUpdate&) = delete;

    const std::wstring& Path() const { return entry.Path; }

    // The file's entry in its set, which becomes its record entry: its
    // path, its backup, where it leads, its encoding.
    FileEntry& entry;
    // Whether the file was there when its update began; decided once, by the
    // read, and handed to every later step.
    bool existed = false;
    // An existing file, held open from the read to the write (HeldFile.h);
    // let go once its update is done, before a restore.
    std::optional<HeldFile> held;
    // A file too large to hold, read and written a piece at a time through
    // `held` (StreamedFile.h); its text is then never in `content`.
    std::optional<StreamedFile> streamed;
    // The bytes read, when the read kept them (a small file), for the backup.
    std::vector<unsigned char> bytes;
    bool bytesKept = false;
    // The text (empty for a missing file), the detected encoding and whether
    // the text comes back as the bytes read. The rules are applied to the
    // text in place, except those left for the write.
    TextFileContent content;
    // The rules that a large text goes through only as it is written.
    RulesLeft left;
    // Where the file leads (for a missing one, where it must be made): the
    // held folder's final path and its name, or where the check by name
    // found it to lead.
    std::wstring leadsTo;
    // The name the product's record knows the file by: the long form of its
    // path (LongPathName), learnt once, when the update is about to record
    // the file (its folders held, so that no alias on the way changes
    // meanwhile), and handed to every later step on the record: the file's
    // identity, its entry dropped again, its restore. Empty until then.
    std::wstring longName;
    // Its folder was not there when it was to be held: nothing is opened.
    bool folderMissing = false;
    // The file holds a NUL byte and is not UTF-16: it is no text file, and
    // nothing of it is decoded, backed up or written.
    bool binary = false;
    // An ASCII file read as ANSI that says it is UTF-8 (SaysItIsUtf8).
    bool saysUtf8 = false;
    // How it came out, its encoding and what its rules did: what the
    // observer is told of it.
    FileReport report;
};

}  // namespace morvane
