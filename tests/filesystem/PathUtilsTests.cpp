// The path helpers work on the text alone, so one table per helper covers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/PathUtils.h"
#include "support/TestFiles.h"

using morvane::test::Narrow;

namespace morvane {
namespace {

// One row for helpers that turn one text into another; name appears only in the failure message,
// to tell which row broke.
struct TextCase {
    const char* name;
    std::wstring input;
    std::wstring expected;
};

// The fixed parts take 9 characters, 3 for the drive root and 6 for the backslash and "f.txt", so
// 247 gives 238 times x. A length below 9 would wrap around, as size_t has no negative values.
std::wstring DrivePathOfLength(std::size_t length) {
    return L"C:\\" + std::wstring(length - 9, L'x') + L"\\f.txt";
}

// Trailing backslashes go, a single leading one goes, and a longer leading run shrinks to two, so
// four in front and two behind "srv\s" leave "\\srv\s". Text made of backslashes alone ends up
// empty, and a double backslash in the middle is left as it is.
TEST(PathUtils, NormalizePath) {
    const TextCase cases[] = {
        {"empty", L"", L""},
        {"one backslash", L"\\", L""},
        {"two backslashes", L"\\\\", L""},
        {"trailing backslashes go", L"C:\\d\\\\", L"C:\\d"},
        {"inner double backslash stays", L"C:\\a\\\\b", L"C:\\a\\\\b"},
        {"unc keeps two", L"\\\\server\\share\\", L"\\\\server\\share"},
        {"three leading become two", L"\\\\\\server", L"\\\\server"},
        {"four leading, two trailing", L"\\\\\\\\srv\\s\\\\", L"\\\\srv\\s"},
        {"rooted loses its backslash", L"\\dir\\f.txt", L"dir\\f.txt"},
        {"plain", L"C:\\f.txt", L"C:\\f.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(NormalizePath(c.input)), Narrow(c.expected)) << "case: " << c.name;
    }
}

// The result is the text before the last backslash, without that backslash, so a file in a drive
// root gives "C:", which Windows reads as the current directory of that drive and not as its root.
// For "\\srv" the cut would leave a lone backslash; the answer there is empty.
TEST(PathUtils, ParentDirectory) {
    const TextCase cases[] = {
        {"drive root file", L"C:\\f.txt", L"C:"},
        {"unc file", L"\\\\srv\\share\\f.txt", L"\\\\srv\\share"},
        {"server alone", L"\\\\srv", L""},
        {"rooted file", L"\\f.txt", L""},
        {"no backslash", L"a.txt", L""},
        {"nested", L"C:\\a\\b\\c.txt", L"C:\\a\\b"},
        {"trailing backslash", L"C:\\a\\", L"C:\\a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(ParentDirectory(c.input)), Narrow(c.expected)) << "case: " << c.name;
    }
}

// Unlike ParentDirectory, this keeps the backslash of a drive root, so "C:\f.txt" gives "C:\" and
// the result can be opened as a folder. A drive root or a bare server gives empty, which is where
// a walk upwards has to stop.
TEST(PathUtils, FolderOf) {
    const TextCase cases[] = {
        {"drive root file keeps the root's backslash", L"C:\\f.txt", L"C:\\"},
        {"nested", L"C:\\a\\b.txt", L"C:\\a"},
        {"unc file", L"\\\\srv\\share\\f.txt", L"\\\\srv\\share"},
        {"drive root has none", L"C:\\", L""},
        {"server alone has none", L"\\\\srv", L""},
        {"bare name has none", L"a.txt", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(FolderOf(c.input)), Narrow(c.expected)) << "case: " << c.name;
    }
}

// The UNC form needs more than cutting the prefix off: "\\?\UNC\srv" must get its two leading
// backslashes back to become "\\srv". Only the question mark form is a long-path prefix; the
// device form with a dot passes through unchanged.
TEST(PathUtils, WithoutLongPathPrefix) {
    const TextCase cases[] = {
        {"drive path", L"\\\\?\\C:\\x\\f.txt", L"C:\\x\\f.txt"},
        {"unc path", L"\\\\?\\UNC\\srv\\share\\f", L"\\\\srv\\share\\f"},
        {"no prefix", L"C:\\f.txt", L"C:\\f.txt"},
        {"device path stays", L"\\\\.\\C:\\f", L"\\\\.\\C:\\f"},
        {"empty", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(WithoutLongPathPrefix(c.input)), Narrow(c.expected)) << "case: " << c.name;
    }
}

// The name and the extension are cut by different rules. An angle bracket can start the name when
// there is no backslash, but it does not end the extension: "a.b>c" has the name and stem "c" and
// yet the extension "b>c". Stem, dot and extension therefore do not always add up to the file
// name. An empty extension also does not tell "f." from "f".
TEST(PathUtils, FileNameStemAndExtension) {
    struct Case {
        const char* name;
        std::wstring path;
        std::wstring fileName;
        std::wstring stem;
        std::wstring extension;
    };
    const Case cases[] = {
        {"full path", L"C:\\d\\a.txt", L"a.txt", L"a", L"txt"},
        {"angle bracket without backslash", L"x>y.txt", L"y.txt", L"y", L"txt"},
        {"bare name", L"a.txt", L"a.txt", L"a", L"txt"},
        {"two dots", L"a.b.txt", L"a.b.txt", L"a.b", L"txt"},
        {"leading dot", L".config", L".config", L"", L"config"},
        {"no extension", L"README", L"README", L"README", L""},
        {"trailing dot", L"f.", L"f.", L"f", L""},
        {"dot only in directory", L"C:\\d.x\\f", L"f", L"f", L""},
        {"backslash beats angle bracket", L"C:\\a>b\\c.d", L"c.d", L"c", L"d"},
        {"extension ignores angle bracket", L"a.b>c", L"c", L"c", L"b>c"},
        {"trailing backslash", L"C:\\d\\", L"", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(FileNameOf(c.path)), Narrow(c.fileName)) << "case: " << c.name;
        EXPECT_EQ(Narrow(FileStemOf(c.path)), Narrow(c.stem)) << "case: " << c.name;
        EXPECT_EQ(Narrow(FileExtensionOf(c.path)), Narrow(c.extension)) << "case: " << c.name;
    }
}

// This is the looser of the two tests for a path: "C:x" counts although it depends on the current
// directory of drive C. Use IsFullyQualifiedPath where the path must mean the same place whatever
// the current directory is.
TEST(PathUtils, IsAbsolutePath) {
    const struct {
        const char* name;
        std::wstring path;
        bool expected;
    } cases[] = {
        {"drive relative", L"C:x", true}, {"drive rooted", L"C:\\x", true}, {"unc", L"\\\\s", true},
        {"rooted", L"\\x", false},        {"single letter", L"C", false},   {"empty", L"", false},
        {"relative", L"a\\b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAbsolutePath(c.path), c.expected) << "case: " << c.name;
}

// A drive path needs all three of letter, colon and slash, so "C:" and "1:\x" fail. A network path
// needs exactly two leading backslashes and something after them, so two alone and three both
// fail.
TEST(PathUtils, IsFullyQualifiedPath) {
    // Only paths that do not depend on the current directory or drive.
    const struct {
        const char* name;
        std::wstring path;
        bool expected;
    } cases[] = {
        {"drive and backslash", L"C:\\x", true},
        {"drive root", L"c:\\", true},
        {"drive and slash", L"C:/x", true},
        {"unc", L"\\\\srv\\share", true},
        {"long-path prefix", L"\\\\?\\C:\\x", true},
        {"drive relative", L"C:x", false},
        {"drive alone", L"C:", false},
        {"rooted on the current drive", L"\\x\\y", false},
        {"three backslashes", L"\\\\\\x", false},
        {"two backslashes alone", L"\\\\", false},
        {"relative", L"a\\b", false},
        {"dot relative", L".\\b", false},
        {"empty", L"", false},
        {"digit before the colon", L"1:\\x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsFullyQualifiedPath(c.path), c.expected) << "case: " << c.name;
    }
}

TEST(PathUtils, ToLongPath) {
    // The lengths sit on both sides of the limit. A folder path without the prefix has to leave
    // room in MAX_PATH (260) for an 8.3 name of 12 characters, which makes 248 the first length
    // that needs the prefix.
    const std::wstring p247 = DrivePathOfLength(247);
    const std::wstring p248 = DrivePathOfLength(248);
    const std::wstring p250 = DrivePathOfLength(250);
    ASSERT_EQ(p247.size(), 247u);
    ASSERT_EQ(p248.size(), 248u);
    // This text and the prefixed, network and device ones below are all longer than 248
    // characters, so a row that stays unchanged does so because of its form and not its length.
    // The prefix switches off the resolving of relative paths, so a relative one could not work
    // with it.
    std::wstring relative(300, L'a');
    std::wstring prefixed = L"\\\\?\\" + DrivePathOfLength(296);
    // The expected text drops one of the two leading backslashes with substr(1), because "\\?\UNC"
    // is followed by a single one: "\\server\share" becomes "\\?\UNC\server\share".
    std::wstring unc = L"\\\\server\\share\\" + std::wstring(260, L'u');
    std::wstring device = L"\\\\.\\" + std::wstring(260, L'v');
    const TextCase cases[] = {
        {"247 characters stay", p247, p247},
        {"248 characters gain the prefix", p248, L"\\\\?\\" + p248},
        {"250 characters gain the prefix", p250, L"\\\\?\\" + p250},
        {"relative stays", relative, relative},
        {"already prefixed stays", prefixed, prefixed},
        {"unc gets the unc form", unc, L"\\\\?\\UNC" + unc.substr(1)},
        {"device path stays", device, device},
        {"short stays", L"C:\\a.txt", L"C:\\a.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(ToLongPath(c.input)), Narrow(c.expected)) << "case: " << c.name;
    }
}

// Empty has to stay empty: a lone backslash would name the root of the current drive instead of
// nothing.
TEST(PathUtils, AppendBackslash) {
    const TextCase cases[] = {
        {"empty stays empty", L"", L""},
        {"gets one", L"C:\\d", L"C:\\d\\"},
        {"has one", L"C:\\d\\", L"C:\\d\\"},
        {"drive", L"C:", L"C:\\"},
    };
    for (const auto& c : cases) {
        // AppendBackslash changes its argument in place, and the rows are const, so it works on a
        // copy.
        std::wstring path = c.input;
        AppendBackslash(path);
        EXPECT_EQ(Narrow(path), Narrow(c.expected)) << "case: " << c.name;
    }
}

// Besides the forbidden characters, device names are refused by the part before the dot with its
// trailing spaces ignored, so "com1 .log" fails while "a.CON" passes. A port name needs exactly
// one digit, and a superscript one counts: "COM" and "COM10" are ordinary names. An empty name
// passes, so a caller that needs a name must check for that itself.
TEST(PathUtils, IsValidFileName) {
    const struct {
        const char* name;
        std::wstring fileName;
        bool expected;
    } cases[] = {
        {"colon", L"a:b", false},
        {"star", L"a*b.txt", false},
        {"slash", L"a/b", false},
        {"backslash", L"a\\b", false},
        {"bar", L"a|b", false},
        {"question mark", L"a?b", false},
        {"less than", L"a<b", false},
        {"greater than", L"a>b", false},
        {"double quote", L"a\"b", false},
        {"dotted", L"a.b.txt", true},
        {"spaces", L"my file .txt", true},
        {"non-ascii", L"\u00e9t\u00e9 \u0416.txt", true},
        {"empty", L"", true},
        // The names Windows keeps for devices, with any extension.
        {"console", L"CON", false},
        {"null device, lower case, extension", L"nul.txt", false},
        {"port with spaces before the dot", L"com1 .log", false},
        {"printer port 9", L"LPT9", false},
        {"port with superscript digit", L"COM\u00b2.txt", false},
        {"device name inside a longer name", L"CONFIG.txt", true},
        {"device name as the extension", L"a.CON", true},
        {"port without digit", L"COM.txt", true},
        {"port with two digits", L"COM10", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidFileName(c.fileName), c.expected) << "case: " << c.name;
    }
}

// Text with n separators gives n + 1 pieces, empty ones included, so "||" gives three. Empty text
// is the exception and gives no piece at all, not one empty piece.
TEST(PathUtils, SplitText) {
    const struct {
        const char* name;
        std::wstring text;
        std::vector<std::wstring> pieces;
    } cases[] = {
        {"two pieces", L"a|1", {L"a", L"1"}},
        {"no separator", L"a", {L"a"}},
        {"trailing separator", L"a|", {L"a", L""}},
        {"leading separator", L"|a", {L"", L"a"}},
        {"empty text", L"", {}},
        {"only separators", L"||", {L"", L"", L""}},
        {"paths", L"C:\\a.txt|C:\\b.txt|", {L"C:\\a.txt", L"C:\\b.txt", L""}},
    };
    for (const auto& c : cases) {
        // The vector starts with a leftover entry, so a SplitText that appended to its output
        // instead of replacing it would fail every row.
        std::vector<std::wstring> pieces = {L"old"};
        SplitText(L"|", c.text, pieces);
        EXPECT_EQ(pieces, c.pieces) << "case: " << c.name;
    }
    std::vector<std::wstring> pieces;
    // The separator is matched as a whole: the single colon in "b:c" does not split it.
    SplitText(L"::", L"a::b:c", pieces);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"a", L"b:c"})) << "case: longer separator";
}

}  // namespace
}  // namespace morvane
