#include "update/StreamedFile.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "errors/Exception.h"
#include "errors/MessageNumbers.h"
#include "matcher/LiteralReplace.h"
#include "model/ContentRule.h"
#include "model/ReplaceRule.h"
#include "textfile/DeclaredUtf8.h"
#include "update/StreamedRules.h"

namespace morvane {
namespace {

// Units of the text's start kept to tell whether an ASCII file says it is
// UTF-8: its XML declaration, if it has one, lies within them.
constexpr std::size_t kStartUnits = std::size_t{64} << 10;

unsigned UnitOf(wchar_t unit) { return static_cast<unsigned>(unit) & 0xFFFFu; }

bool IsAscii(const wchar_t* units, std::size_t count) {
    return std::all_of(units, units + count, [](wchar_t unit) { return UnitOf(unit) < 0x80; });
}

// The bytes of `count` units in UTF-8 (a surrogate counts two, so a pair
// counts its four).
std::uint64_t Utf8BytesOf(const wchar_t* units, std::size_t count) {
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned unit = UnitOf(units[i]);
        bytes += unit < 0x80 ? 1 : unit < 0x800 || (unit >= 0xD800 && unit < 0xE000) ? 2 : 3;
    }
    return bytes;
}

// One rule over a text in pieces; what it makes goes to the next stage.
class Stage : public TextSink {
  public:
    virtual ~Stage() = default;
    // The text has ended: what the stage held back goes on.
    virtual bool Finish() = 0;
    virtual std::size_t Matches() const { return 0; }
};

// A plain-text replace rule. A failure raised inside it names it, unless a
// later stage it handed text to already named itself.
class ReplaceStage final : public Stage {
  public:
    ReplaceStage(const ReplaceRule& rule, const CaseTable& table, TextSink& next,
                 const UpdateRule*& failed)
        : rule_(rule),
          replacer_(rule.FindPattern, rule.ReplacePattern, rule.Flags(), table, next),
          failed_(failed) {}

    bool Append(const wchar_t* units, std::size_t count) override {
        return Named([&] { return replacer_.Append(units, count); });
    }
    bool Finish() override {
        return Named([&] { return replacer_.Finish(); });
    }
    std::size_t Matches() const override { return replacer_.Matches(); }

  private:
    template <typename Step>
    bool Named(Step&& step) {
        try {
            return step();
        } catch (...) {
            if (failed_ == nullptr) failed_ = &rule_;
            throw;
        }
    }

    const ReplaceRule& rule_;
    LiteralReplacer replacer_;
    const UpdateRule*& failed_;
};

// A content rule over a file that exists: AppendText adds its Text at the
// end, else ReplaceContent puts it in place of the whole text, else the text
// goes on as it is.
class ContentStage final : public Stage {
  public:
    ContentStage(const ContentRule& rule, TextSink& next) : rule_(rule), next_(next) {}

    bool Append(const wchar_t* units, std::size_t count) override {
        return Replaces() || next_.Append(units, count);
    }
    bool Finish() override {
        const bool adds = (rule_.Options & RuleOption::AppendText) != 0 || Replaces();
        return !adds || rule_.Text.empty() || next_.Append(rule_.Text.data(), rule_.Text.size());
    }

  private:
    bool Replaces() const {
        return (rule_.Options & RuleOption::AppendText) == 0 &&
               (rule_.Options & RuleOption::ReplaceContent) != 0;
    }

    const ContentRule& rule_;
    TextSink& next_;
};

// The rules in Order, each stage handing its result to the next, the last
// one's to `out`.
class RuleChain {
  public:
    RuleChain(const std::vector<const UpdateRule*>& rules, const CaseTable& table, TextSink& out,
              const UpdateRule*& failed)
        : out_(out) {
        stages_.resize(rules.size());
        TextSink* next = &out;
        for (std::size_t i = rules.size(); i-- > 0;) {
            stages_[i] = VisitRule(
                *rules[i],
                [&](const ContentRule& content) -> std::unique_ptr<Stage> {
                    return std::make_unique<ContentStage>(content, *next);
                },
                [&](const ReplaceRule& replace) -> std::unique_ptr<Stage> {
                    return std::make_unique<ReplaceStage>(replace, table, *next, failed);
                });
            next = stages_[i].get();
        }
    }

    bool Append(const wchar_t* units, std::size_t count) {
        if (count == 0) return true;
        return stages_.empty() ? out_.Append(units, count) : stages_.front()->Append(units, count);
    }
    bool Finish() {
        for (const std::unique_ptr<Stage>& stage : stages_) {
            if (!stage->Finish()) return false;
        }
        return true;
    }
    std::vector<std::size_t> Matches() const {
        std::vector<std::size_t> matches;
        for (const std::unique_ptr<Stage>& stage : stages_) matches.push_back(stage->Matches());
        return matches;
    }

  private:
    TextSink& out_;
    std::vector<std::unique_ptr<Stage>> stages_;
};

// Compares a text given in pieces with another given in pieces, either of
// them ahead of the other: the one ahead keeps its units not compared yet,
// at most `most` of them (beyond that the two count as different).
class PieceComparison {
  public:
    explicit PieceComparison(std::size_t most) : most_(most) {}

    void Add(const wchar_t* units, std::size_t count, bool second) {
        if (!same_) return;
        if (waiting_.size() > at_ && waitingSecond_ != second) {
            const std::size_t compared = std::min(count, waiting_.size() - at_);
            if (waiting_.compare(at_, compared, units, compared) != 0) return Differ();
            at_ += compared;
            units += compared;
            count -= compared;
        }
        if (count == 0) return;
        if (at_ == waiting_.size()) {
            waiting_.clear();
            at_ = 0;
        } else if (at_ > waiting_.size() / 2) {
            waiting_.erase(0, at_);
            at_ = 0;
        }
        if (waiting_.size() - at_ + count > most_) return Differ();
        waitingSecond_ = second;
        waiting_.append(units, count);
    }
    bool Same() const { return same_ && at_ == waiting_.size(); }

  private:
    void Differ() {
        same_ = false;
        std::wstring().swap(waiting_);
        at_ = 0;
    }

    const std::size_t most_;
    std::wstring waiting_;
    std::size_t at_ = 0;
    bool waitingSecond_ = false;
    bool same_ = true;
};

// Where the survey's new text goes: compared with the text, checked against
// the ANSI code page, and its bytes counted in each way it may be written.
class SurveySink final : public TextSink {
  public:
    SurveySink(TextEncoding encoding, std::size_t most)
        : encoding_(encoding), comparison_(most), fit_(true) {
        const std::uint64_t mark = MarkLengthOf(encoding);
        utf8_ = mark;
        utf16_ = mark;
    }

    // The text's next units, as they are read.
    void Read(const wchar_t* units, std::size_t count) { comparison_.Add(units, count, false); }

    bool Append(const wchar_t* units, std::size_t count) override {
        comparison_.Add(units, count, true);
        units_ += count;
        if (encoding_ == TextEncoding::Ansi) gathered_.append(units, count);
        if (IsUtf16(encoding_)) {
            utf16_ += std::uint64_t{2} * count;
        } else {
            utf8_ += Utf8BytesOf(units, count);
        }
        return true;
    }

    // Hands what came since to the check against the ANSI code page: the
    // rules' result comes a piece per match, and each piece with more than
    // ASCII costs the check a conversion of its own.
    void Flush() {
        fit_.Append(gathered_.data(), gathered_.size());
        gathered_.clear();
    }

    bool Same() const { return comparison_.Same(); }
    TextFit Fit() {
        Flush();
        return fit_.Finish();
    }
    std::uint64_t Units() const { return units_; }
    std::uint64_t AnsiBytes() const { return fit_.AnsiBytes(); }
    std::uint64_t Utf8Bytes() const { return utf8_; }
    std::uint64_t Utf16Bytes() const { return utf16_; }

  private:
    const TextEncoding encoding_;
    PieceComparison comparison_;
    FitSink fit_;
    std::wstring gathered_;
    std::uint64_t units_ = 0;
    std::uint64_t utf8_ = 0;
    std::uint64_t utf16_ = 0;
};

// Counts what goes on to `sink`.
class CountingSink final : public TextSink {
  public:
    explicit CountingSink(TextSink& sink) : sink_(sink) {}
    bool Append(const wchar_t* units, std::size_t count) override {
        units_ += count;
        return sink_.Append(units, count);
    }
    std::uint64_t Units() const { return units_; }

  private:
    TextSink& sink_;
    std::uint64_t units_ = 0;
};

std::uint64_t Ahead(std::uint64_t written, std::uint64_t read) {
    return written > read ? written - read : 0;
}

}  // namespace

bool TakesPiecesEveryRule(const FileSet& set) {
    for (const UpdateRule* rule : set.SortedRules()) {
        const bool takesPieces = VisitRule(
            *rule, [](const ContentRule&) { return true; },
            [](const ReplaceRule& replace) {
                return AsStreamableRule(replace) != nullptr && !replace.Refused();
            });
        if (!takesPieces) return false;
    }
    return true;
}

StreamedFile::StreamedFile(const HeldFile& file, std::uint64_t size,
                           std::vector<const UpdateRule*> rules, const StreamLimits& limits)
    : file_(file), size_(size), rules_(std::move(rules)), limits_(limits) {}

ReadOutcome StreamedFile::Survey(const std::wstring& path, RuleEffects& effects) {
    const UpdateRule* failed = nullptr;
    try {
        // At 4 GiB or more a 32-bit size would cut the file short.
        if (size_ > 0xFFFFFFFEu) return ReadOutcome::TooLarge;
        if (!file_.Rewind()) return ReadOutcome::Failed;
        PieceDecoder decoder;
        std::optional<SurveySink> out;
        std::optional<RuleChain> chain;
        std::wstring units;
        std::wstring start;
        bool ascii = true;
        bool tooLarge = false;
        std::uint64_t used = 0;  // bytes decoded so far
        const auto take = [&](const unsigned char* bytes, std::size_t count,
                              bool atEnd) -> std::size_t {
            units.clear();
            const std::size_t taken = decoder.Take(bytes, count, atEnd, units);
            if (taken == kStopReading) return kStopReading;
            if (count - taken > limits_.heldBytes) {
                tooLarge = true;
                return kStopReading;
            }
            if (!decoder.Detected()) return taken;
            if (!out) {
                out.emplace(decoder.Encoding(), limits_.heldBytes / sizeof(wchar_t));
                chain.emplace(rules_, table_, *out, failed);
            }
            used += taken;
            if (decoder.Encoding() == TextEncoding::Ansi) {
                ascii = ascii && IsAscii(units.data(), units.size());
                if (start.size() < kStartUnits) {
                    start.append(units, 0, std::min(units.size(), kStartUnits - start.size()));
                }
            }
            out->Read(units.data(), units.size());
            if (!chain->Append(units.data(), units.size())) return kStopReading;
            out->Flush();
            // Once the whole file is read, nothing of it is left to write over.
            if (!atEnd) {
                aheadAnsi_ = std::max(aheadAnsi_, Ahead(out->AnsiBytes(), used));
                aheadUtf8_ = std::max(aheadUtf8_, Ahead(out->Utf8Bytes(), used));
                aheadUtf16_ = std::max(aheadUtf16_, Ahead(out->Utf16Bytes(), used));
            }
            return taken;
        };
        if (!ReadInPieces(file_.Handle(), static_cast<std::size_t>(size_), take, nullptr,
                          limits_.pieceBytes)) {
            return ReadOutcome::Failed;
        }
        if (tooLarge) return ReadOutcome::TooLarge;
        if (decoder.Binary()) return ReadOutcome::Binary;
        if (!decoder.Converted() || !out) return ReadOutcome::Failed;
        if (!chain->Finish()) return ReadOutcome::Failed;
        encoding_ = decoder.Encoding();
        roundTrips_ = decoder.RoundTrips();
        same_ = out->Same();
        fit_ = out->Fit();
        units_ = out->Units();
        matches_ = chain->Matches();
        // SaysItIsUtf8 asks whether the text is ASCII and how it begins.
        saysUtf8_ = encoding_ == TextEncoding::Ansi && ascii && SaysItIsUtf8(path, start);
        return ReadOutcome::Read;
    } catch (const std::bad_alloc&) {
        if (failed == nullptr) return ReadOutcome::TooLarge;
        effects.failed = failed;
        throw FileFailure(MessageNumber::RuleTooLarge, path);
    } catch (const std::length_error&) {
        if (failed == nullptr) return ReadOutcome::TooLarge;
        effects.failed = failed;
        throw FileFailure(MessageNumber::RuleTooLarge, path);
    } catch (...) {
        if (failed == nullptr) throw;
        effects.failed = failed;
        throw FileFailure(MessageNumber::RuleFailed, path);
    }
}

bool StreamedFile::FitsAhead(TextEncoding encoding) const {
    const std::uint64_t ahead = encoding == TextEncoding::Ansi ? aheadAnsi_
                                : IsUtf16(encoding)            ? aheadUtf16_
                                                               : aheadUtf8_;
    return ahead <= limits_.heldBytes;
}

TextEncoding StreamedFile::WrittenEncoding() const {
    return saysUtf8_ && fit_.nonAscii ? TextEncoding::Utf8 : encoding_;
}

void StreamedFile::AddEffects(RuleEffects& effects) const {
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        VisitRule(
            *rules_[i],
            [&](const ContentRule& content) {
                if ((content.Options & RuleOption::AppendText) != 0) {
                    effects.appended = effects.appended || !content.Text.empty();
                } else if ((content.Options & RuleOption::ReplaceContent) != 0) {
                    effects.replacedWhole = true;
                }
            },
            [&](const ReplaceRule& replace) {
                effects.Add(replace, i < matches_.size() ? matches_[i] : 0);
            });
    }
}

bool StreamedFile::ReadPiece() const {
    if (start_ > 0 && start_ >= pending_.size() / 2) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(limits_.pieceBytes, size_ - read_));
    const std::size_t kept = pending_.size();
    pending_.resize(kept + wanted);
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<decltype(at.QuadPart)>(read_);
    DWORD read = 0;
    if (!::SetFilePointerEx(file_.Handle(), at, nullptr, FILE_BEGIN) ||
        !::ReadFile(file_.Handle(), pending_.data() + kept, static_cast<DWORD>(wanted), &read,
                    nullptr)) {
        pending_.resize(kept);
        return false;
    }
    pending_.resize(kept + read);
    read_ += read;
    // The file is held without sharing writes: a short read means it is not
    // the one the survey read.
    return read == wanted;
}

bool StreamedFile::ReadAhead(std::uint64_t to) const {
    while (read_ < to && read_ < size_) {
        if (pending_.size() - start_ > 2 * limits_.heldBytes + limits_.pieceBytes) return false;
        if (!ReadPiece()) return false;
    }
    return true;
}

bool StreamedFile::SendTo(TextSink& sink) const {
    pending_.clear();
    start_ = 0;
    read_ = 0;
    PieceDecoder decoder(encoding_, false);
    CountingSink counted(sink);
    const UpdateRule* failed = nullptr;
    RuleChain chain(rules_, table_, counted, failed);
    std::wstring units;
    bool more = true;  // whether the next round reads a piece first
    for (;;) {
        if (read_ < size_ && (more || pending_.size() - start_ < limits_.pieceBytes) &&
            !ReadPiece()) {
            return false;
        }
        const std::size_t waiting = pending_.size() - start_;
        const bool all = read_ == size_;
        // A piece at a time, however much was read ahead; more only where a
        // piece holds no place to end.
        std::size_t given = std::min(waiting, limits_.pieceBytes);
        std::size_t taken = 0;
        for (;;) {
            units.clear();
            taken = decoder.Take(pending_.data() + start_, given, all && given == waiting, units);
            if (taken == kStopReading) return false;
            if (taken > 0 || given == waiting) break;
            given = std::min(waiting, given * 2);
        }
        start_ += taken;
        if (!chain.Append(units.data(), units.size())) return false;
        if (all && start_ == pending_.size()) break;
        more = taken == 0;
        // The survey found every character shorter than what may be held.
        if (more && (all || waiting > 2 * limits_.heldBytes + limits_.pieceBytes)) return false;
    }
    pending_ = std::vector<unsigned char>();
    start_ = 0;
    return chain.Finish() && counted.Units() == units_ && chain.Matches() == matches_;
}

void StreamedFile::Watch(WriteMode& mode) const {
    mode.beforeWrite = [this](std::uint64_t, std::uint64_t to) { return ReadAhead(to); };
    mode.pieceUnits = limits_.writeUnits;
}

}  // namespace morvane
