// A file too large to hold in memory, updated a piece at a time by rules that
// take a text in pieces: plain-text replace rules and content rules. Its text
// is never held whole, nor is its new text: the update goes over the file
// twice through the handle that holds it.
//
// The survey reads it from its start and puts each decoded piece through the
// rules, keeping only what decides the update before anything is written:
// the encoding, whether the text writes back to its bytes, whether the rules
// change it, what the new text asks of the ANSI code page, each rule's
// matches, and how far the new text's bytes run ahead of the bytes read.
//
// The rewrite, after the backup, reads the file again and writes the new
// text over it through the same handle, from its start. A write must never
// reach bytes not read yet: before each write the bytes it will cover are
// read ahead and held (WriteMode::beforeWrite). Rules that shrink the text or
// keep its length need nothing held; rules that grow it hold what the new
// text gained so far, which the survey measured (FitsAhead): a file whose
// rewrite would hold more than it may is not streamed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "filesystem/HeldFile.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "text/CaseTable.h"
#include "textfile/EncodingFit.h"
#include "textfile/TextEncoding.h"
#include "textfile/TextFileReader.h"
#include "textfile/TextFileWriter.h"
#include "textfile/TextPieceDecoding.h"
#include "textfile/TextPieces.h"
#include "update/RuleEffects.h"

namespace morvane {

// When and how a file goes through its rules a piece at a time.
struct StreamLimits {
    // Files of more bytes than this are streamed, when every rule of their
    // set takes pieces (TakesPiecesEveryRule); smaller ones are held whole.
    std::uint64_t above = std::uint64_t{64} << 20;
    // Bytes read at a time.
    std::size_t pieceBytes = kReadPieceBytes;
    // Most bytes held at once: read ahead of the rewrite, or waiting for the
    // end of a character. A file that needs more to wait for a character's
    // end fails as too large.
    std::size_t heldBytes = std::size_t{64} << 20;
    // Units the rewrite writes at a time; 0: the writer's own.
    std::size_t writeUnits = 0;
};

// Whether every rule of `set` takes a text in pieces: plain-text replace
// rules (AsStreamableRule, not refused) and content rules, which only add
// text at the end or put theirs in place of the whole.
bool TakesPiecesEveryRule(const FileSet& set);

class StreamedFile final : public TextSource {
  public:
    // `file` holds the file of `size` bytes, and outlives this; `rules` are
    // the set's in Order, each of a kind TakesPiecesEveryRule accepts.
    StreamedFile(const HeldFile& file, std::uint64_t size, std::vector<const UpdateRule*> rules,
                 const StreamLimits& limits);

    // The survey (see above), from the file's start. Read, Binary (a NUL
    // byte outside UTF-16: nothing more is asked), TooLarge (4 GiB or more,
    // or a character longer than heldBytes), or Failed (a read failed, or
    // bytes that convert to no text). A rule that fails raises its file's
    // failure, 4159 (`path`), or 4143 when it runs out of memory, with the
    // rule in effects.failed. `path` decides, with the text's start, whether
    // an ASCII file says it is UTF-8.
    ReadOutcome Survey(const std::wstring& path, RuleEffects& effects);

    // What the survey found.
    TextEncoding Encoding() const { return encoding_; }
    bool RoundTrips() const { return roundTrips_; }
    // Whether the new text is the text unit for unit.
    bool LeavesTextAsItIs() const { return same_; }
    // An ASCII file read as ANSI that says it is UTF-8 (SaysItIsUtf8).
    bool SaysUtf8() const { return saysUtf8_; }
    // What the new text asks of the ANSI code page (of an Ansi file only).
    const TextFit& Fit() const { return fit_; }
    // The encoding the new text is written in: the file's own, except that
    // an ASCII file that says it is UTF-8 becomes UTF-8 once it holds more
    // than ASCII.
    TextEncoding WrittenEncoding() const;
    // Whether the rewrite in `encoding` holds no more than heldBytes ahead.
    bool FitsAhead(TextEncoding encoding) const;
    // Each replace rule's matches and what the content rules did, as
    // applying them to the whole text would have added them.
    void AddEffects(RuleEffects& effects) const;

    // The rewrite's source: reads the file again from its start and sends
    // the new text to `sink`. False when a read fails, or the new text is not
    // the one the survey found (it then stops).
    bool SendTo(TextSink& sink) const override;
    // Has `mode` read ahead of each write the bytes it covers.
    void Watch(WriteMode& mode) const;

  private:
    bool ReadPiece() const;
    bool ReadAhead(std::uint64_t to) const;

    const HeldFile& file_;
    const std::uint64_t size_;
    const std::vector<const UpdateRule*> rules_;
    const StreamLimits limits_;
    // One table for both passes: what the survey mapped, the rewrite finds.
    CaseTable table_;

    TextEncoding encoding_ = TextEncoding::Ansi;
    bool roundTrips_ = false;
    bool same_ = false;
    bool saysUtf8_ = false;
    TextFit fit_;
    std::vector<std::size_t> matches_;
    std::uint64_t units_ = 0;  // of the new text
    // How far the new text's bytes ran ahead of the bytes read, at most, in
    // each way it may be written.
    std::uint64_t aheadAnsi_ = 0;
    std::uint64_t aheadUtf8_ = 0;
    std::uint64_t aheadUtf16_ = 0;

    // The rewrite's reading: the bytes read and not decoded yet, from
    // `start_`, and the file's offset of the next byte to read.
    mutable std::vector<unsigned char> pending_;
    mutable std::size_t start_ = 0;
    mutable std::uint64_t read_ = 0;
};

}  // namespace morvane
