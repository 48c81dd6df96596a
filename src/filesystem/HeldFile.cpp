#include "filesystem/HeldFile.h"

#include <utility>

#include "filesystem/FileErrors.h"
#include "filesystem/HandleAttributes.h"

namespace morvane {
namespace {

FileHandle OpenExisting(const std::wstring& path, DWORD access, DWORD share) {
    return FileHandle(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A read-only handle that may still set the attributes. While the file is
// read-only by its attribute nobody can open it for writing, so sharing
// writes lets the handle for writing be opened beside it later; a file
// that is not read-only cannot be written by this update anyway.
FileHandle OpenForReadingOnly(const std::wstring& path) {
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
    FileHandle file = OpenExisting(path, GENERIC_READ | FILE_WRITE_ATTRIBUTES, kShare);
    if (!file.IsValid() && ::GetLastError() == ERROR_ACCESS_DENIED) {
        file = OpenExisting(path, GENERIC_READ, kShare);
    }
    return file;
}

}  // namespace

HeldFile::~HeldFile() { RestoreAttributes(); }

HeldOpen HeldFile::Open(const std::wstring& path, const std::wstring& leadsTo, FactsAsked asked) {
    file_ = OpenExisting(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    writable_ = file_.IsValid();
    if (!writable_) {
        const DWORD error = ::GetLastError();
        if (IsNotFound(error)) return HeldOpen::Missing;
        if (error != ERROR_ACCESS_DENIED) return HeldOpen::Failed;
        file_ = OpenForReadingOnly(path);
        if (!file_.IsValid()) {
            return IsNotFound(::GetLastError()) ? HeldOpen::Missing : HeldOpen::Failed;
        }
    }
    switch (HandleIsTheFile(file_.Get(), leadsTo, facts_, asked)) {
        case LinkCheck::NoLink:
            finalPath_ = leadsTo;
            attributesKnown_ = asked == FactsAsked::All;
            return HeldOpen::Held;
        case LinkCheck::Link:
            file_ = FileHandle();
            return HeldOpen::LedElsewhere;
        default:
            file_ = FileHandle();
            return HeldOpen::Failed;
    }
}

bool HeldFile::AskAttributes() {
    if (attributesKnown_) return true;
    if (!file_.IsValid() || !FactsOf(file_.Get(), facts_, FactsAsked::AttributesAndTimes)) {
        return false;
    }
    attributesKnown_ = true;
    return true;
}

bool HeldFile::MakeWritable() {
    if (writable_) return true;
    if (!file_.IsValid() || (facts_.attributes & FILE_ATTRIBUTE_READONLY) == 0) return false;
    if (!SetAttributesOf(file_.Get(), facts_.attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
    attributesCleared_ = true;
    // The same file, whatever its name leads to by now; sharing only reads
    // from here on. Someone who opened the file for writing since the
    // attribute went makes this fail.
    FileHandle writable(
        ::ReOpenFile(file_.Get(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, 0));
    if (!writable.IsValid()) {
        RestoreAttributes();
        return false;
    }
    file_ = std::move(writable);
    writable_ = true;
    return true;
}

bool HeldFile::Rewind() const {
    LARGE_INTEGER start{};
    return ::SetFilePointerEx(file_.Get(), start, nullptr, FILE_BEGIN) != FALSE;
}

bool HeldFile::RestoreAttributes() {
    if (!attributesCleared_) return true;
    if (!file_.IsValid() || !SetAttributesOf(file_.Get(), facts_.attributes)) return false;
    attributesCleared_ = false;
    return true;
}

}  // namespace morvane
