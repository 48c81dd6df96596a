#include "textfile/TextFileWriter.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "filesystem/FileHandle.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/NewFile.h"
#include "text/Surrogates.h"
#include "textfile/TextEncoder.h"

namespace morvane {
namespace {

// Units encoded and written at a time: the bytes of a large text are never
// held whole next to the text.
constexpr std::size_t kPieceUnits = std::size_t{1} << 20;

// One write of `count` bytes. Only a write of every byte is a success: on a
// full disk WriteFile can succeed with fewer bytes written than asked.
bool WriteAll(HANDLE file, const void* bytes, std::size_t count) {
    if (count > static_cast<std::size_t>(UINT_MAX)) return false;
    const DWORD wanted = static_cast<DWORD>(count);
    DWORD written = 0;
    return ::WriteFile(file, bytes, wanted, &written, nullptr) != FALSE && written == wanted;
}

// Writes a text given in pieces: the units are gathered into pieces of a
// million, each converted and written as it fills. Every unit outside a
// surrogate pair converts on its own in each of the encodings (no flag asks
// the system to compose characters), so a piece may end anywhere except
// between the two units of a pair. The file is opened when the first piece
// has been converted: a text that converts to nothing (a failed conversion,
// a code outside the seven, no memory) must not leave an empty file behind.
class EncodingWriter final : public TextSink {
  public:
    EncodingWriter(const std::wstring& path, TextEncoding encoding, const WriteMode& mode)
        : path_(path),
          encoding_(encoding),
          mode_(mode),
          pieceUnits_(mode.pieceUnits != 0 ? std::max<std::size_t>(2, mode.pieceUnits)
                                           : kPieceUnits) {}

    // What made the open fail, where it can tell.
    const WriteFailure& Failure() const { return failure_; }

    bool Append(const wchar_t* units, std::size_t count) override {
        while (count > 0) {
            const std::size_t taken = std::min(count, pieceUnits_ - pending_.size());
            pending_.append(units, taken);
            units += taken;
            count -= taken;
            if (pending_.size() == pieceUnits_ && !WritePending(false)) return false;
        }
        return true;
    }

    // Writes what is left; the file is opened now if no piece came before.
    // An existing file, written over from its start, ends where the text does.
    bool Finish() {
        if (!WritePending(true) || (target_ == nullptr && !Open())) return false;
        if (mode_.createNew) return true;
        return (!mode_.beforeWrite || MoveTo(offset_)) && ::SetEndOfFile(target_) != FALSE;
    }

  private:
    // An existing file is not truncated by its open: the handle is checked
    // first, and a file that a link leads to must not lose a byte. A file
    // the caller holds is written through its handle, from its start. A new
    // one must be made where its link check said (NewFile.h).
    bool Open() {
        if (mode_.held != nullptr) {
            target_ = mode_.held->Handle();
            LARGE_INTEGER start{};
            if (!::SetFilePointerEx(target_, start, nullptr, FILE_BEGIN)) return false;
        } else if (mode_.callersOwn) {
            file_ = FileHandle(::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr,
                                             mode_.createNew ? CREATE_NEW : OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file_.IsValid()) {
                const DWORD error = ::GetLastError();
                if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                    failure_ = WriteFailure::NameTaken;
                } else if (error == ERROR_PATH_NOT_FOUND) {
                    failure_ = WriteFailure::FolderMissing;
                }
                return false;
            }
            target_ = file_.Get();
        } else if (mode_.createNew) {
            FileIdentity made;
            switch (CreateNewFile(path_, mode_.leadsTo, GENERIC_WRITE, file_, &made)) {
                case Creation::Created:
                    if (mode_.made != nullptr) *mode_.made = made;
                    break;
                case Creation::NameTaken:
                    failure_ = WriteFailure::NameTaken;
                    return false;
                case Creation::MadeElsewhere:
                    failure_ = WriteFailure::LedElsewhere;
                    return false;
                case Creation::Failed:
                    if (::GetLastError() == ERROR_PATH_NOT_FOUND) {
                        failure_ = WriteFailure::FolderMissing;
                    }
                    return false;
            }
            target_ = file_.Get();
        } else {
            file_ = FileHandle(::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file_.IsValid()) return false;
            const LinkCheck where = HandleLeadsTo(file_.Get(), mode_.leadsTo);
            if (where != LinkCheck::NoLink) {
                if (where == LinkCheck::Link) failure_ = WriteFailure::LedElsewhere;
                file_ = FileHandle();
                return false;
            }
            target_ = file_.Get();
        }
        const unsigned char* mark = MarkOf(encoding_);
        return mark == nullptr || Written(mark, MarkLengthOf(encoding_));
    }

    bool MoveTo(std::uint64_t offset) {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<decltype(at.QuadPart)>(offset);
        return ::SetFilePointerEx(target_, at, nullptr, FILE_BEGIN) != FALSE;
    }

    // Writes `count` bytes at the writer's offset, and hands them on to the
    // mode's `written`.
    bool Written(const void* bytes, std::size_t count) {
        if (mode_.beforeWrite &&
            (!mode_.beforeWrite(offset_, offset_ + count) || !MoveTo(offset_))) {
            return false;
        }
        if (!WriteAll(target_, bytes, count)) return false;
        offset_ += count;
        if (mode_.written) mode_.written(bytes, count);
        return true;
    }

    // Converts and writes the pending units; all of them when `last`, else
    // all but a high surrogate at their end, which waits for its pair.
    bool WritePending(bool last) {
        std::size_t count = pending_.size();
        if (!last && count > 0 && IsHighSurrogate(pending_[count - 1])) --count;
        if (count == 0) return true;
        std::string bytes;
        const Conversion conversion = EncodeUnits(pending_.data(), count, encoding_, bytes);
        if (conversion != Conversion::Exact) {
            if (conversion == Conversion::NotHeld) failure_ = WriteFailure::NotHeld;
            return false;
        }
        if (target_ == nullptr && !Open()) return false;
        if (!Written(bytes.data(), bytes.size())) return false;
        pending_.erase(0, count);
        return true;
    }

    const std::wstring& path_;
    const TextEncoding encoding_;
    const WriteMode& mode_;
    const std::size_t pieceUnits_;
    FileHandle file_;           // a file this writer opened or made
    HANDLE target_ = nullptr;   // what is written: file_ or the caller's
    std::uint64_t offset_ = 0;  // where the next byte goes, from the file's start
    std::wstring pending_;
    WriteFailure failure_ = WriteFailure::Unknown;
};

}  // namespace

bool WriteTextFile(const std::wstring& path, const TextSource& text, TextEncoding encoding,
                   const WriteMode& mode, WriteFailure& failure) {
    failure = WriteFailure::Unknown;
    try {
        // A code outside the seven converts no unit, so only an empty text
        // is written in it (no mark, no bytes).
        EncodingWriter writer(path, encoding, mode);
        const bool written = text.SendTo(writer) && writer.Finish();
        failure = writer.Failure();
        return written;
    } catch (...) {
        return false;
    }
}

bool WriteTextFile(const std::wstring& path, const std::wstring& text, TextEncoding encoding,
                   bool createNew) {
    WriteMode mode;
    mode.createNew = createNew;
    mode.callersOwn = true;
    WriteFailure failure = WriteFailure::Unknown;
    return WriteTextFile(path, WholeText(text), encoding, mode, failure);
}

}  // namespace morvane
