// The owner of a backup file just made: until it is told that the backup's
// record entry was written, the backup is deleted when the owner goes, on
// every way out, exceptions included, through the handle that made it (no
// name is followed again). A backup that nothing records would outlive
// every rollback and commit.
#pragma once

#include <string>

#include "filesystem/FileHandle.h"

namespace morvane {

class FreshBackup {
  public:
    FreshBackup() = default;
    FreshBackup(std::wstring path, FileHandle file, std::wstring holds)
        : path_(std::move(path)), file_(std::move(file)), holds_(std::move(holds)) {}
    ~FreshBackup();
    FreshBackup(const FreshBackup&) = delete;
    FreshBackup& operator=(const FreshBackup&) = delete;
    FreshBackup(FreshBackup&&) = default;
    FreshBackup& operator=(FreshBackup&&) = delete;

    // Empty when no backup was made.
    const std::wstring& Path() const { return path_; }
    // The SHA-256 of the bytes written to it (Sha256Hex).
    const std::wstring& Holds() const { return holds_; }

    // The record names the backup now: it stays, and its handle closes.
    void Recorded();

  private:
    std::wstring path_;
    FileHandle file_;
    std::wstring holds_;
};

}  // namespace morvane
