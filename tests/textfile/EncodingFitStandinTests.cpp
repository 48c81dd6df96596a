// A new text whose every line has a letter beyond ASCII comes a piece per
// match: its check against the ANSI code page gathers the pieces, so that it
// costs a few conversions by the system, not one per piece.
#include <gtest/gtest.h>

#include <string>

#include "standin/Faults.h"
#include "textfile/EncodingFit.h"

namespace morvane {
namespace {

class LinePieces final : public TextSource {
  public:
    explicit LinePieces(int lines) : lines_(lines) {}
    bool SendTo(TextSink& sink) const override {
        const std::wstring line = L"entry = caf\u00e9\r\n";
        for (int i = 0; i < lines_; ++i) {
            if (!sink.Append(line.data(), line.size())) return false;
        }
        return true;
    }

  private:
    const int lines_;
};

TEST(EncodingFitStandin, PiecesAreConvertedTogether) {
    standin::ClearCallLog();
    const TextFit fit = FitOf(LinePieces(100000), true);
    EXPECT_TRUE(fit.nonAscii);
    EXPECT_TRUE(fit.heldByAnsi);
    // 1.5 million units: two gathered pieces, each a size query and a
    // conversion at most.
    EXPECT_LE(standin::CallsOf("WideCharToMultiByte").size(), 4u);
}

}  // namespace
}  // namespace morvane
