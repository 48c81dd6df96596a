// Symbolic links for tests, made on the host, which both builds show as
// links: natively in the host folder a drive maps to (the stand-in shows them
// as Wine does), under Wine by the host's own ln, which Wine runs like any
// program, on the prefix's files. Under Windows itself they cannot be made.
#pragma once

#include <string>

namespace morvane::test {

// A link at `link` (which must not exist) to the file or folder `target`.
void MakeLink(const std::wstring& link, const std::wstring& target);
// A link at `link` whose text is `text` as it stands: relative ("..") or
// leading nowhere.
void MakeRelativeLink(const std::wstring& link, const std::string& text);

// A second name `link` (which must not exist) of the file `target`: a hard
// link, one file with a link count of two.
void MakeHardLink(const std::wstring& link, const std::wstring& target);

// Swaps the folder `folder` for a link to `target` as another process of the
// system would: renames it to `away` through the system (MoveFileExW, which
// a folder held without FILE_SHARE_DELETE refuses), then makes the link.
// Answers the rename's error when it was refused (nothing changed), else 0.
unsigned long SwapFolderThroughTheSystem(const std::wstring& folder, const std::wstring& away,
                                         const std::wstring& target);

// Removes every link made since the last call (the links themselves, never
// what they lead to). The test main calls it after each test: a link left in
// a test folder would lead the folder's later clean-up round a loop or out of
// the folder, since Windows' own tools do not know Wine's links for links.
void RemoveLinksMade();

}  // namespace morvane::test
