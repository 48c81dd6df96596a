// What a new text asks of the ANSI code page (Windows-1252 here) is the same
// whichever pieces the text comes in: a piece of one unit, of a few, or the
// whole text, a surrogate pair parted between two pieces included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "textfile/EncodingFit.h"

namespace morvane {
namespace {

// A text handed on in pieces of `units` units.
class PiecesOf final : public TextSource {
  public:
    PiecesOf(const std::wstring& text, std::size_t units) : text_(text), units_(units) {}
    bool SendTo(TextSink& sink) const override {
        for (std::size_t at = 0; at < text_.size(); at += units_) {
            if (!sink.Append(text_.data() + at, std::min(units_, text_.size() - at))) return false;
        }
        return true;
    }

  private:
    const std::wstring& text_;
    const std::size_t units_;
};

TEST(EncodingFit, TheSameWhicheverPiecesTheTextComesIn) {
    struct Case {
        const char* name;
        std::wstring text;
        bool nonAscii;
        bool heldByAnsi;
    };
    const Case cases[] = {
        {"ASCII", L"key = value\r\n", false, true},
        {"Latin-1 letters, held", L"caf\u00e9 = d\u00e9j\u00e0 vu\r\n", true, true},
        {"a Cyrillic letter after held ones", L"caf\u00e9 \u0434\u0430 ok", true, false},
        {"a surrogate pair", L"ok \U0001F600 ok", true, false},
        {"a high surrogate alone, ASCII after", std::wstring(L"ok \xD83D ok"), true, false},
        {"held letters far apart", L"\u00e9" + std::wstring(5000, L'a') + L"\u00fc", true, true},
    };
    for (const Case& c : cases) {
        for (const std::size_t units :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, c.text.size()}) {
            const TextFit fit = FitOf(PiecesOf(c.text, units), true);
            EXPECT_EQ(fit.nonAscii, c.nonAscii) << "case: " << c.name << ", pieces of " << units;
            EXPECT_EQ(fit.heldByAnsi, c.heldByAnsi)
                << "case: " << c.name << ", pieces of " << units;
        }
    }
}

}  // namespace
}  // namespace morvane
