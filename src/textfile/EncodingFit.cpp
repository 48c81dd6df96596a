#include "textfile/EncodingFit.h"

#include <algorithm>
#include <string>

#include "text/CodePage.h"
#include "text/Surrogates.h"

namespace morvane {
namespace {

constexpr std::size_t kPieceUnits = std::size_t{1} << 20;

bool HasNonAscii(const wchar_t* units, std::size_t count) {
    return std::any_of(units, units + count,
                       [](wchar_t unit) { return (static_cast<unsigned>(unit) & 0xFFFFu) > 0x7F; });
}

// Hands on the pieces it is given gathered up to a million units. A text
// whose every line has a letter beyond ASCII comes a piece per match, and a
// FitSink converts each piece with more than ASCII by a platform call (and
// a buffer) of its own; gathered, a whole text takes a few. What a FitSink
// tells is the same for the gathered pieces as for the pieces apart.
class GatheringSink final : public TextSink {
  public:
    explicit GatheringSink(TextSink& sink) : sink_(sink) {}

    bool Append(const wchar_t* units, std::size_t count) override {
        if (pending_.size() + count > kPieceUnits && !Flush()) return false;
        if (count >= kPieceUnits) return sink_.Append(units, count);
        pending_.append(units, count);
        return true;
    }

    // Hands on what is gathered.
    bool Flush() {
        const bool taken = pending_.empty() || sink_.Append(pending_.data(), pending_.size());
        pending_.clear();
        return taken;
    }

  private:
    TextSink& sink_;
    std::wstring pending_;
};

}  // namespace

bool FitSink::Append(const wchar_t* units, std::size_t count) {
    if (count == 0) return true;
    if (!HasNonAscii(units, count)) {
        if (waiting_) CheckWaiting();
        ansiBytes_ += count;
        return true;
    }
    fit_.nonAscii = true;
    if (!checkAnsi_ || !fit_.heldByAnsi) return true;
    if (waiting_) {
        if (IsLowSurrogate(units[0])) {
            const wchar_t pair[2] = {waitingUnit_, units[0]};
            waiting_ = false;
            Check(pair, 2);
            ++units;
            --count;
        } else {
            CheckWaiting();
        }
    }
    while (count > 0) {
        std::size_t taken = std::min(count, kPieceUnits);
        if (IsHighSurrogate(units[taken - 1])) {
            if (taken == count) {
                waitingUnit_ = units[taken - 1];
                waiting_ = true;
            }
            --taken;
        }
        if (taken == 0) break;
        Check(units, taken);
        units += taken;
        count -= taken;
    }
    return true;
}

TextFit FitSink::Finish() {
    if (waiting_) CheckWaiting();
    return fit_;
}

void FitSink::Check(const wchar_t* units, std::size_t count) {
    if (count == 0) return;
    if (!HasNonAscii(units, count)) {
        ansiBytes_ += count;
        return;
    }
    std::string bytes;
    if (ToMultiByteExactly(units, count, CP_ACP, bytes) == Conversion::NotHeld) {
        fit_.heldByAnsi = false;
    }
    ansiBytes_ += bytes.size();
}

void FitSink::CheckWaiting() {
    waiting_ = false;
    Check(&waitingUnit_, 1);
}

TextFit FitOf(const TextSource& text, bool checkAnsi) {
    FitSink sink(checkAnsi);
    GatheringSink gathered(sink);
    text.SendTo(gathered);
    gathered.Flush();
    return sink.Finish();
}

}  // namespace morvane
