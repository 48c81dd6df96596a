// The path helpers over any text. Texts are drawn mostly from the characters
// the helpers look at (backslashes, slashes, dots, colons, '>', a drive
// letter), so that short inputs reach every branch. Promises: each helper's
// result relates to its input as its contract says, in a way that can be
// checked without computing it the same way.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "filesystem/PathUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane::fuzz {
namespace {

// Repeated characters take more positions: four backslashes and four dots against one slash. The
// string also holds all nine signs that CheckValidFileName looks for.
const std::wstring kAlphabet = L"\\\\\\\\....::C?a>/ bx*|\"<";

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
    // The size test must come first: for a shorter text the subtraction would wrap around and
    // compare would throw.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    // No size test is needed here, because compare cuts the range at the end of the text and a
    // shorter text then compares unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

void CheckNormalizePath(const std::wstring& path) {
    const std::wstring normal = NormalizePath(path);
    Require(normal.empty() || normal.back() != L'\\', "no trailing backslash");
    // "\\a" passes, while "\a" and "\\\a" do not. The size test guards the read of the third
    // character.
    Require(!StartsWith(normal, L"\\") ||
                (StartsWith(normal, L"\\\\") && normal.size() > 2 && normal[2] != L'\\'),
            "a leading backslash only as the two of a UNC path");
    // An empty result passes, since an empty string is found in any path.
    Require(path.find(normal) != std::wstring::npos, "only backslashes at the ends go");
    Require(NormalizePath(normal) == normal, "normalizing twice changes nothing more");
}

void CheckNameParts(const std::wstring& path) {
    const std::wstring name = FileNameOf(path);
    Require(EndsWith(path, name), "the file name ends the path");
    Require(name.find(L'\\') == std::wstring::npos, "the file name holds no backslash");
    const std::size_t lastBackslash = path.rfind(L'\\');
    if (lastBackslash != std::wstring::npos) {
        const std::wstring parent = ParentDirectory(path);
        // "C:\box\a.txt" must split into "C:\box" and "a.txt". An empty parent is accepted without
        // comparing.
        Require(parent.empty() || parent + L"\\" + name == path,
                "directory, backslash and name give the path");
    }
    const std::wstring stem = FileStemOf(path);
    const std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) {
        Require(stem == name, "a name without a dot is its own stem");
    } else {
        // The last dot divides the name: "a.b.c" gives "a.b" and "c", and ".x" has an empty stem.
        Require(stem + L"." + FileExtensionOf(path) == name, "stem, dot and extension: the name");
    }
    // This stands outside the branch to cover a dot that is in a directory only, as in "a.b\c".
    Require(FileExtensionOf(path).find(L'\\') == std::wstring::npos,
            "the extension holds no backslash");
}

void CheckLongPath(const std::wstring& path) {
    const std::wstring longPath = ToLongPath(path);
    if (longPath != path) {
        Require(StartsWith(longPath, L"\\\\?\\"), "a changed path carries the prefix");
        Require(path.size() >= kLongPathThreshold && IsAbsolutePath(path),
                "only long absolute paths get the prefix");
    }
    Require(ToLongPath(longPath) == longPath, "the prefix is added once");
}

void CheckAppendBackslash(const std::wstring& path) {
    std::wstring once = path;
    AppendBackslash(once);
    // AppendBackslash changes its argument, hence the copies. An empty path must stay empty, and
    // back() is not called for it.
    Require(path.empty() ? once.empty() : once.back() == L'\\', "ends in one backslash");
    Require(StartsWith(once, path) && once.size() <= path.size() + 1, "only a backslash is added");
    std::wstring twice = once;
    AppendBackslash(twice);
    Require(twice == once, "appending twice adds nothing more");
}

void CheckValidFileName(const std::wstring& name) {
    const bool forbidden = name.find_first_of(L"<>:\"/\\|?*") != std::wstring::npos;
    // An empty name holds no forbidden sign, so it must count as valid.
    Require(IsValidFileName(name) == !forbidden, "a name is valid when it has no forbidden sign");
}

void CheckSplitText(const std::wstring& separator, const std::wstring& text) {
    // An empty separator would be found in every piece, so the check below could not hold.
    if (separator.empty()) return;
    // The old entry shows whether SplitText replaces the vector's contents instead of adding to
    // them.
    std::vector<std::wstring> pieces = {L"left over"};
    SplitText(separator, text, pieces);
    if (text.empty()) {
        Require(pieces.empty(), "an empty text gives no pieces");
        return;
    }
    std::wstring joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) joined += separator;
        joined += pieces[i];
        // Joining alone would also accept a text that was never split. With separator ":", "a::b"
        // must give "a", an empty piece and "b".
        Require(pieces[i].find(separator) == std::wstring::npos, "no piece holds the separator");
    }
    Require(joined == text, "the pieces joined give the text back");
}

}  // namespace
}  // namespace morvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvane::fuzz;
    FuzzInput input(data, size);
    // A long run of backslash-free characters in front reaches the long-path
    // threshold from a short input.
    const std::size_t padding = input.Byte() % 2 == 0 ? 0 : 250;
    // Drawn in its own statement because the operands of + have no fixed evaluation order.
    // Standing before the padding, it lets a long path still begin with a drive or backslashes.
    const std::wstring head = input.Text(8, kAlphabet);
    const std::wstring path = head + std::wstring(padding, L'd') + input.Text(40, kAlphabet);
    CheckNormalizePath(path);
    CheckNameParts(path);
    // A path ending in a backslash has an empty file name; normalized, "C:\box\" gives "box" to
    // check instead.
    CheckNameParts(morvane::NormalizePath(path));
    CheckLongPath(path);
    CheckAppendBackslash(path);
    CheckValidFileName(path);
    const std::wstring separator = input.Text(3, kAlphabet);
    CheckSplitText(separator, input.Text(40, kAlphabet));
    return 0;
}
