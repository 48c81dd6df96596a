// The preview's own folder under the user's temporary folder: made fresh,
// and deleted with everything in it when the preview ends.
#pragma once

#include <string>

namespace morvane::tool {

class ScratchFolder {
  public:
    ScratchFolder() = default;
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Makes a new, empty folder. False when none can be made.
    bool Create();
    // Its path, without a trailing backslash; empty before Create.
    const std::wstring& Path() const { return path_; }

  private:
    std::wstring path_;
};

// Makes `folder` and every missing folder above it. True when it exists
// afterwards.
bool CreateFolders(const std::wstring& folder);

// The full form of a path given on the command line; the path as given when
// the system cannot make one.
std::wstring FullPathOr(const std::wstring& path);

// True when `path` is an existing folder.
bool IsFolder(const std::wstring& path);

// Deletes `folder` and everything below it; what cannot be deleted stays.
// A link to a folder (a junction) below it is removed as a link: the
// deletion never enters it.
void DeleteTree(const std::wstring& folder);

}  // namespace morvane::tool
