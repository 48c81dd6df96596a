// Whether a path leads where its text says, or passes through a link: a
// symbolic link, a junction or any other reparse point, on the object itself
// or on a folder on the way to it.
//
// The deferred actions run with full rights over folders that other users may
// be able to write, so a file or folder there could be swapped for a link to a
// system file. Two signs give a link away, and both are read: the reparse
// point attribute (Windows sets it on every link; Wine only on links to
// directories), and the final path of a handle opened on the path, which names
// the object every link on the way leads to (the only sign Wine gives of a
// link to a file).
//
// Every check is made by name, so what it finds holds only until someone
// changes the folder: callers check right before each use.
#pragma once

#include <cstdint>
#include <string>

#include "filesystem/Win32Api.h"

namespace morvane {

enum class LinkCheck {
    // The path leads where its text says: no link on the way.
    NoLink,
    // The object, or a folder on the way, is a link.
    Link,
    // Nothing is at the path, not even a link that leads nowhere; the folders
    // on the way that exist hold no link.
    Missing,
    // It could not be told: a call failed, or the path is not fully qualified.
    Unknown,
};

// Looks for links from `trustedFolder` (itself included) down to `path` (the
// object at it included). The folders above `trustedFolder` may be links of
// the system's own; `path` must be `trustedFolder` or lie below it, else the
// answer is Unknown. An empty `trustedFolder` trusts nothing: the whole path
// from its drive or share down is looked at. Paths are compared in their full
// form (GetFullPathNameW) with 8.3 aliases replaced by long names, and without
// regard to letter case. Never raises
// beyond running out of memory.
LinkCheck CheckForLinks(const std::wstring& path, const std::wstring& trustedFolder);

// The same, and on NoLink `finalPath` is the system's name of the object the
// path leads to, for HandleLeadsTo (where the system names no final path for
// its length: its folder's final path and its name); on Missing it is where
// a file made at the path must lead (the final path of its folder and its
// name; empty when that folder is missing too, so that no handle passes).
LinkCheck CheckForLinks(const std::wstring& path, const std::wstring& trustedFolder,
                        std::wstring& finalPath);

// CheckForLinks for many paths below one trusted folder, which is looked at
// in full only until one look finds it no link: where it leads is kept, and
// each path below must lead to the same place below it. A folder swapped for
// a link after that look makes every path below it lead elsewhere, which the
// check of each path then finds.
class LinkChecker {
  public:
    explicit LinkChecker(std::wstring trustedFolder) : trustedFolder_(std::move(trustedFolder)) {}

    LinkCheck Check(const std::wstring& path, std::wstring& finalPath);

  private:
    std::wstring trustedFolder_;
    bool trustedKnown_ = false;  // the folder was found no link; the two below hold
    std::wstring trustedFull_;   // its full form
    std::wstring trustedFinal_;  // where it leads
};

// Which file an open handle is on, whatever its names: the serial number
// of its volume and its index there, unique on that volume for as long as
// the file exists.
struct FileIdentity {
    DWORD volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && index == other.index;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// What an open file's handle tells of it. Its identity is asked apart
// (IdentityOf), only where it is recorded or compared: the system may have
// to ask the volume for its serial number, dearer than the rest.
struct FileFacts {
    DWORD attributes = 0;
    FILETIME lastWriteTime{};
    std::uint64_t size = 0;
    // The names the file has on its volume: more than one is a hard link.
    DWORD links = 0;
};

// What facts are asked of a handle: its size and names, its attributes and
// times, or all of them (a call of the system each).
enum class FactsAsked { SizeAndLinks, AttributesAndTimes, All };

// False when the system cannot tell. What is not asked is left as it is.
bool FactsOf(HANDLE handle, FileFacts& facts, FactsAsked asked = FactsAsked::All);
// Which file the handle is on. False when the system cannot tell.
bool IdentityOf(HANDLE handle, FileIdentity& identity);

// Whether the open file `handle` is the object CheckForLinks found at the
// end of a path: NoLink when its final path is `finalPath` (or the system
// cannot give it for its length, and `finalPath` is that long too), Link when
// it is another object's or when the file has more than one name (a hard
// link: a name elsewhere, perhaps made by someone who cannot write the file,
// would see every change), Unknown when the system cannot tell, and for an
// empty `finalPath`: a handle with nowhere it must lead is never taken for
// the file. An open that a link swapped in since the check has led elsewhere
// is caught here, after the open and before any use of the handle. For a
// missing path, CheckForLinks gives where a file made there must lead.
LinkCheck HandleLeadsTo(HANDLE handle, const std::wstring& finalPath);
// The same, with what the handle told of the file in `facts` (as `asked`).
LinkCheck HandleIsTheFile(HANDLE handle, const std::wstring& finalPath, FileFacts& facts,
                          FactsAsked asked = FactsAsked::All);

}  // namespace morvane
