#include "backup/OwnBackups.h"

#include "filesystem/LongPathName.h"
#include "filesystem/PathCompare.h"
#include "filesystem/PathUtils.h"

namespace morvane {
namespace {

// The record holds a long backup's path with the long-path prefix, while a
// set lists its files as its Directory gives them.
bool PathKey(const CaseTable& cases, const std::wstring& path, std::wstring& key) {
    std::wstring longPath;
    if (!LongPathName(path, longPath)) return false;
    return UpperCasePath(WithoutLongPathPrefix(longPath), cases, key);
}

}  // namespace

OwnBackups::OwnBackups(const std::vector<std::wstring>& backupPaths) {
    for (const std::wstring& path : backupPaths) Add(path);
}

void OwnBackups::Add(const std::wstring& backupPath) {
    std::wstring key;
    if (!PathKey(cases_, backupPath, key)) return;
    names_.insert(FileNameOf(key));
    paths_.insert(std::move(key));
}

bool OwnBackups::Names(const std::wstring& path) const {
    if (paths_.empty()) return false;
    std::wstring name;
    if (!UpperCasePath(FileNameOf(NormalizePath(path)), cases_, name) || names_.count(name) == 0)
        return false;
    std::wstring key;
    return PathKey(cases_, path, key) && paths_.count(key) != 0;
}

}  // namespace morvane
