// The numbers of the package's Error table rows that Morvane reports. Each
// row's text is in the authoring kit's Error.idt (and its WiX fragment); a
// package without the row logs the bare number. kAllMessageNumbers is the one
// list of them: lint asks a package for each, and a unit test keeps the
// kit's two forms equal to it.
#pragma once

#include <cstdint>

namespace morvane {

struct MessageNumber {
    // [2]: the file. It exists but cannot be read, or its bytes would not
    // survive being written back. Also a search of a set's folder that
    // failed ([2]: its pattern), and a file that the excluded mask could not
    // be checked against.
    static constexpr std::int32_t CannotRead = 4112;
    // [2]: the file. The new text could not be written.
    static constexpr std::int32_t CannotWrite = 4116;
    // [2]: the file, [3]: its backup. The restore failed; the backup is kept.
    static constexpr std::int32_t RestoreFailed = 4117;
    // [2]: the file, [3]: its backup. The restore waits for the next restart.
    static constexpr std::int32_t RestoreAtRestart = 4118;
    // [2]: the file. It is a link, or lies behind one, and was left alone.
    static constexpr std::int32_t BehindLink = 4119;
    // [2]: the file set, [3]: its folder as resolved. Not an absolute path.
    static constexpr std::int32_t FolderNotAbsolute = 4120;
    // [2]: the table, row and column, or the property, whose value holds a
    // separator character of the action data.
    static constexpr std::int32_t ControlCharacter = 4121;
    // [2]: the file. Its new text holds a character that the ANSI code page
    // cannot hold; the file was left as it was.
    static constexpr std::int32_t NotInCodePage = 4122;
    // [2]: the file set, [3]: the rule's Order. A rule with MustMatch matched
    // in none of the set's files.
    static constexpr std::int32_t RuleMatchedNothing = 4123;
    // [2]: the file the update created. In use at rollback: it is deleted at
    // the next restart.
    static constexpr std::int32_t CreatedFileAtRestart = 4124;
    // [2]: the file the update created. Rollback could not delete it; its
    // record entry stays.
    static constexpr std::int32_t CreatedFileKept = 4125;
    // [2]: the file, [3]: its backup. The backup could not be deleted.
    static constexpr std::int32_t BackupLeft = 4126;
    // [2]: the file. Its entry in the backup record could not be removed.
    static constexpr std::int32_t EntryLeft = 4127;
    // [2]: the file, [3]: its backup. Rollback found no backup: the file
    // stays as the update left it.
    static constexpr std::int32_t BackupMissing = 4128;
    // [2]: the file, [3]: the backup its record entry names. No update of the
    // file could have made that backup: the entry is dropped, neither file
    // touched.
    static constexpr std::int32_t UntrustedEntry = 4129;
    // [2]: the file, [3]: its backup. After a rollback: the entry stays in
    // the record for a later rollback.
    static constexpr std::int32_t EntryKeptForRollback = 4130;
    // [2]: the file. After a commit: the entry stays for a later commit.
    static constexpr std::int32_t EntryKeptForCommit = 4131;
    // [2]: the product code. The record could not be read whole; what it
    // holds stays.
    static constexpr std::int32_t RecordNotReadWhole = 4132;
    // [2]: the file the installation created. After a rollback: its entry
    // stays for a later rollback.
    static constexpr std::int32_t CreatedEntryKeptForRollback = 4133;
    // [2]: the file a created-file entry names. The file there is not the
    // one the update made: the entry is dropped, the file not touched.
    static constexpr std::int32_t ForeignCreatedFile = 4136;
    // [2]: the file, [3]: its backup. The file under the backup's name is
    // owned by an account other than the system, the administrators or the
    // update's own: not the backup the update made. It is not deleted, and
    // the entry goes.
    static constexpr std::int32_t ForeignBackup = 4141;
    // [2]: the file ([3]: its set, in the update). Another process has a
    // folder of the file open for renaming or deleting it: nothing there was
    // changed; at rollback the entry stays.
    static constexpr std::int32_t FolderInUse = 4134;
    // [2]: the product code. After a rollback or commit the record holds no
    // entry, but its key could not be removed: an empty key stays.
    static constexpr std::int32_t RecordKeyLeft = 4135;
    // [2]: the file ([3]: its set). A folder between the set's folder and the
    // file could not be held open against being renamed or swapped for a
    // link (no access, or a path the system cannot open): nothing of the
    // file was opened for changing.
    static constexpr std::int32_t FolderNotHeld = 4137;
    // [2]: the file. Its name is not a valid file name.
    static constexpr std::int32_t InvalidFileName = 4158;
    // [2]: the file. A rule could not be applied to it.
    static constexpr std::int32_t RuleFailed = 4159;
    // [2]: the file, [3]: its set, [4]: the rule's Order, [5] and [6]: the
    // line and column, [7]: what is wrong. A path rule's file is not
    // well-formed XML or JSON; it was left as it was.
    static constexpr std::int32_t NotWellFormed = 4150;
    // As 4150: the file's DTD declares entities, which no rule reads past.
    static constexpr std::int32_t DeclaresEntities = 4151;
    // As 4150: the file nests elements, objects or arrays too deep.
    static constexpr std::int32_t NestsTooDeep = 4152;
    // As 4150: what the rule's path matched cannot take its edit (the text
    // of an element that holds elements, the root deleted...).
    static constexpr std::int32_t PathCannotEdit = 4153;
    // [2]: the file to create. The folder it goes in does not exist.
    static constexpr std::int32_t FolderMissing = 4140;
    // [2]: the file ([3]: its set). Its text is more than the update can
    // hold in the memory its process has free; the file was left as it was.
    static constexpr std::int32_t FileTooLarge = 4142;
    // [2]: the file, [3]: its set, [4]: the rule's Order. The rule's result
    // over the file's text is more than the update can hold beside the text;
    // the file was left as it was.
    static constexpr std::int32_t RuleTooLarge = 4143;
    // [2]: a file the uninstall gives back, [3]: its original, written
    // beside it. The file changed since the installation where the
    // installation changed it: it keeps its text.
    static constexpr std::int32_t GiveBackConflict = 4145;
    // [2]: a file the installation created. It changed since (or another
    // file has its name): it stays.
    static constexpr std::int32_t CreatedFileChangedSince = 4146;
    // [2]: a file the uninstall gives back, [3]: its kept original. The
    // original is missing or no longer what the installation found: nothing
    // is written, and the entry stays in the give-back store.
    static constexpr std::int32_t OriginalNotKept = 4147;
    // [2]: the set. The give-back store could not be read whole: what could
    // not be read is not given back.
    static constexpr std::int32_t GiveBackStoreUnreadable = 4148;
    // [2]: a file, [3]: its kept original. Commit could not drop the kept
    // original, or the file's give-back entry: both stay.
    static constexpr std::int32_t GiveBackEntryLeft = 4149;
    // [2]: a file, [3]: the product code of the version that replaces this
    // one in a major upgrade. What this version kept of the file could not be
    // handed over to it: the file is given back now instead.
    static constexpr std::int32_t HandOverFailed = 4154;
    // [2]: this product's code. What older versions handed over to it could
    // not be read whole from its give-back store: what could not be read is
    // neither taken over nor given back now; a later run tries again.
    static constexpr std::int32_t HandedOverUnreadable = 4155;
};

// The Error row whose text the installer puts before every error message
// it logs or shows ("Error [1]. ", [1] being the number). Windows has it
// built in; Wine takes it only from the package, so the kit adds it where the
// package has none, and the log carries each message's number on both.
inline constexpr std::int32_t kErrorHeaderRow = 1;

// Every number above, ascending: each Error row the kit adds. A number added
// above goes here too (a unit test holds this list to the header, the kit's
// Error.idt and the WiX fragment).
inline constexpr std::int32_t kAllMessageNumbers[] = {
    MessageNumber::CannotRead,
    MessageNumber::CannotWrite,
    MessageNumber::RestoreFailed,
    MessageNumber::RestoreAtRestart,
    MessageNumber::BehindLink,
    MessageNumber::FolderNotAbsolute,
    MessageNumber::ControlCharacter,
    MessageNumber::NotInCodePage,
    MessageNumber::RuleMatchedNothing,
    MessageNumber::CreatedFileAtRestart,
    MessageNumber::CreatedFileKept,
    MessageNumber::BackupLeft,
    MessageNumber::EntryLeft,
    MessageNumber::BackupMissing,
    MessageNumber::UntrustedEntry,
    MessageNumber::EntryKeptForRollback,
    MessageNumber::EntryKeptForCommit,
    MessageNumber::RecordNotReadWhole,
    MessageNumber::CreatedEntryKeptForRollback,
    MessageNumber::FolderInUse,
    MessageNumber::RecordKeyLeft,
    MessageNumber::ForeignCreatedFile,
    MessageNumber::ForeignBackup,
    MessageNumber::FolderNotHeld,
    MessageNumber::FolderMissing,
    MessageNumber::FileTooLarge,
    MessageNumber::RuleTooLarge,
    MessageNumber::GiveBackConflict,
    MessageNumber::CreatedFileChangedSince,
    MessageNumber::OriginalNotKept,
    MessageNumber::GiveBackStoreUnreadable,
    MessageNumber::GiveBackEntryLeft,
    MessageNumber::HandOverFailed,
    MessageNumber::HandedOverUnreadable,
    MessageNumber::NotWellFormed,
    MessageNumber::DeclaresEntities,
    MessageNumber::NestsTooDeep,
    MessageNumber::PathCannotEdit,
    MessageNumber::InvalidFileName,
    MessageNumber::RuleFailed,
};

}  // namespace morvane
