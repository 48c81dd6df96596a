// The update pass: every file set, every file of a set, one file at a time.
// Each level catches everything raised inside it, reports it once and answers
// with its own failure value; the file's set decides by StopOnError whether a
// failed file fails the whole action or is restored on the spot.
#include "UpdatePass.h"

#include "ApplyRule.h"
#include "Backups.h"
#include "errors/CaughtFailure.h"
#include "errors/ErrorReport.h"
#include "errors/Exception.h"
#include "errors/MessageNumbers.h"
#include "filesystem/DirectoryEnumeration.h"
#include "filesystem/PathUtils.h"
#include "registry/BackupStore.h"
#include "textfile/TextFileReader.h"
#include "textfile/TextFileWriter.h"

namespace morvane {
namespace {

constexpr std::int32_t kInvalidFileName = MessageNumber::InvalidFileName;
constexpr std::int32_t kCannotRead = MessageNumber::CannotRead;
constexpr std::int32_t kRuleFailed = MessageNumber::RuleFailed;
constexpr std::int32_t kCannotWrite = MessageNumber::CannotWrite;

[[noreturn]] void Fail(int line, std::int32_t number, const std::wstring& path) {
    throw Exception(kEngineSourceFile, line, number, {path.c_str(), nullptr});
}

// A folder that depends on the current directory or drive (an empty or
// relative Directory, typically a property that was not set) would send
// every look-up, backup and created file to wherever the installer happens to
// run, often a system folder.
bool HasUsableFolder(const FileSet& set, const TxtManager& manager) {
    if (IsFullyQualifiedPath(set.Directory)) return true;
    ReportException(Exception(kEngineSourceFile, __LINE__, MessageNumber::FolderNotAbsolute,
                              {set.Key.c_str(), set.Directory.c_str(), nullptr}),
                    manager.InstallHandle);
    return false;
}

}  // namespace

UINT Run(TxtManager& manager) {
    try {
        if (manager.FileSets.empty()) return ERROR_SUCCESS;
        for (auto& keyAndSet : manager.FileSets) {
            if (!Process(keyAndSet.second, manager)) return ERROR_INSTALL_FAILURE;
        }
        if (!manager.RollbackDisabled.empty()) {
            // No rollback will come to use the backups: finish as a commit does.
            DeleteBackups(manager.ProductCode);
            RemoveBackupRecord(manager.ProductCode);
        }
        return ERROR_SUCCESS;
    } catch (...) {
        ReportCaughtFailure(manager.InstallHandle, __LINE__);
        return ERROR_INSTALL_FAILURE;
    }
}

bool Process(FileSet& set, const TxtManager& manager) {
    try {
        if (!HasUsableFolder(set, manager)) return (set.Options & SetOption::StopOnError) == 0;
        if (set.Files.empty()) set.ResolveFiles();
        for (FileEntry& entry : set.Files) {
            if (Update(entry, manager, set)) continue;
            if ((set.Options & SetOption::StopOnError) != 0) return false;
            RestoreFile(entry);
        }
        return true;
    } catch (...) {
        ReportCaughtFailure(manager.InstallHandle, __LINE__);
        return false;
    }
}

bool Update(FileEntry& entry, const TxtManager& manager, const FileSet& set) {
    try {
        if (!IsValidFileName(FileNameOf(NormalizePath(entry.Path)))) {
            Fail(__LINE__, kInvalidFileName, entry.Path);
        }

        std::wstring text;
        const bool existed = PathExists(entry.Path);
        if (existed) {
            TextEncoding detected = TextEncoding::Ansi;
            const bool read = ReadTextFile(entry.Path, detected, text);
            entry.Encoding = detected;
            if (!read) Fail(__LINE__, kCannotRead, entry.Path);
        }
        const std::wstring unchanged = text;

        for (const UpdateRule* rule : set.SortedRules()) {
            if (!ApplyRule(*rule, entry, text)) Fail(__LINE__, kRuleFailed, entry.Path);
        }
        if (text == unchanged) return true;

        const TextEncoding encoding = entry.Encoding.value_or(TextEncoding::Ansi);
        if (existed) {
            // Rules change only what they match: bytes that the decoding
            // would not give back as they are (invalid UTF-8 past the
            // detection sample, odd-length UTF-16, bytes the ANSI code page
            // does not map back) would be altered in parts no rule touched.
            if (!WritesBackUnchanged(entry.Path, encoding, unchanged))
                Fail(__LINE__, kCannotRead, entry.Path);
            // The record entry is written before the file changes, so a
            // failure while writing still leaves what rollback needs.
            if (!CreateBackup(entry, manager.ProductCode)) Fail(__LINE__, kCannotWrite, entry.Path);
            if (!WriteTextFile(entry.Path, text, encoding, false))
                Fail(__LINE__, kCannotWrite, entry.Path);
        } else {
            if (!RecordCreatedFile(entry, manager.ProductCode))
                Fail(__LINE__, kCannotWrite, entry.Path);
            if (set.CreatesMissingFile() && !WriteTextFile(entry.Path, text, encoding, true)) {
                Fail(__LINE__, kCannotWrite, entry.Path);
            }
        }
        return true;
    } catch (...) {
        ReportCaughtFailure(manager.InstallHandle, __LINE__);
        return false;
    }
}

}  // namespace morvane
