// The tool's command line: requests for help and the version wherever they
// stand, the options of each command, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace morvane::tool {
namespace {

struct LineCase {
    std::vector<std::wstring> arguments;
    bool parses;
    Request request;
    std::wstring command;
    std::wstring package;
};

TEST(CommandLine, RequestsAndCommands) {
    const LineCase cases[] = {
        {{L"--help"}, true, Request::Help, L"", L""},
        {{L"-h"}, true, Request::Help, L"", L""},
        {{L"help"}, true, Request::Help, L"", L""},
        {{L"help", L"preview"}, true, Request::Help, L"preview", L""},
        {{L"help", L"nothing"}, false, Request::Help, L"", L""},
        {{L"--version"}, true, Request::Version, L"", L""},
        // -h after a command is that command's help, never a package.
        {{L"preview", L"-h"}, true, Request::Help, L"preview", L""},
        {{L"lint", L"p.msi", L"--help"}, true, Request::Help, L"lint", L""},
        {{L"lint", L"p.msi"}, true, Request::Run, L"lint", L"p.msi"},
        {{L"lint"}, false, Request::Run, L"lint", L""},
        {{}, false, Request::Run, L"", L""},
        {{L"install", L"p.msi"}, false, Request::Run, L"", L""},
        {{L"lint", L"-x", L"p.msi"}, false, Request::Run, L"lint", L""},
        {{L"preview", L"p.msi", L"--werror"}, false, Request::Run, L"preview", L"p.msi"},
        {{L"lint", L"p.msi", L"--uninstall"}, false, Request::Run, L"lint", L"p.msi"},
        {{L"lint", L"a.msi", L"b.msi"}, false, Request::Run, L"lint", L"a.msi"},
    };
    for (const LineCase& c : cases) {
        CommandLine line;
        std::wstring error;
        std::wstring shown;
        for (const std::wstring& a : c.arguments) shown += a + L" ";
        SCOPED_TRACE(std::string(shown.begin(), shown.end()));
        ASSERT_EQ(ParseCommandLine(c.arguments, line, error), c.parses);
        if (!c.parses) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(line.request, c.request);
        EXPECT_EQ(line.command, c.command);
        EXPECT_EQ(line.package, c.package);
    }
}

TEST(CommandLine, OptionsOfLintAndPreview) {
    CommandLine lint;
    std::wstring error;
    ASSERT_TRUE(ParseCommandLine({L"lint", L"--ignore", L"M311", L"p.msi", L"--werror", L"--ignore",
                                  L"M312", L"A=1", L"B=x=y"},
                                 lint, error))
        << std::string(error.begin(), error.end());
    EXPECT_TRUE(lint.warningsAreErrors);
    EXPECT_EQ(lint.ignored, (std::vector<std::wstring>{L"M311", L"M312"}));
    EXPECT_EQ(lint.properties, (PropertySettings{{L"A", L"1"}, {L"B", L"x=y"}}));

    CommandLine preview;
    ASSERT_TRUE(ParseCommandLine(
        {L"preview", L"p.msi", L"--target", L"t", L"--out", L"o", L"--uninstall"}, preview, error));
    EXPECT_EQ(preview.target, L"t");
    EXPECT_EQ(preview.out, L"o");
    EXPECT_TRUE(preview.uninstall);

    for (const std::vector<std::wstring>& wrong :
         {std::vector<std::wstring>{L"lint", L"p.msi", L"--ignore"},
          std::vector<std::wstring>{L"lint", L"p.msi", L"--ignore", L"M999"},
          std::vector<std::wstring>{L"preview", L"p.msi", L"--out"}}) {
        CommandLine line;
        EXPECT_FALSE(ParseCommandLine(wrong, line, error)) << wrong.back().size();
        EXPECT_FALSE(error.empty());
    }
}

TEST(CommandLine, UsageOfEachCommandAndOfAll) {
    EXPECT_EQ(UsageText(L"lint").find(L"preview"), std::wstring::npos);
    EXPECT_NE(UsageText(L"lint").find(L"--ignore CODE"), std::wstring::npos);
    EXPECT_NE(UsageText(L"preview").find(L"--target DIR"), std::wstring::npos);
    const std::wstring all = UsageText();
    for (const wchar_t* part : {L"morvane lint", L"morvane preview", L"--version", L"help"}) {
        EXPECT_NE(all.find(part), std::wstring::npos) << part;
    }
}

}  // namespace
}  // namespace morvane::tool
