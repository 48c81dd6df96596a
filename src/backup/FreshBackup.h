// The owner of a backup file just made: until it is told that the backup's
// record entry was written, the backup is deleted when the owner goes, on
// every way out, exceptions included. A backup that nothing records would
// outlive every rollback and commit.
#pragma once

#include <string>

namespace morvane {

class FreshBackup {
  public:
    explicit FreshBackup(std::wstring path) : path_(std::move(path)) {}
    ~FreshBackup();
    FreshBackup(const FreshBackup&) = delete;
    FreshBackup& operator=(const FreshBackup&) = delete;

    const std::wstring& Path() const { return path_; }

    // The record names the backup now: it stays.
    void Recorded() { recorded_ = true; }

  private:
    std::wstring path_;
    bool recorded_ = false;
};

}  // namespace morvane
