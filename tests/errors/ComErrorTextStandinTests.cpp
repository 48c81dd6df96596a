#include <gtest/gtest.h>

#include "errors/ComErrorText.h"
#include "standin/Faults.h"
#include "standin/SystemMessagesControl.h"
#include "standin/UiControl.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

using test::Narrow;

constexpr DWORD kCode = 0x80041234u;

TEST(ComErrorTextStandin, OnlyTheClosingLineBreakIsRemoved) {
    struct Case {
        const char* name;
        std::wstring system;
        const char* inParentheses;
    };
    const Case cases[] = {
        {"carriage return and line feed", L"Disk is full.\r\n", "Disk is full."},
        {"line feed alone", L"Disk is full.\n", "Disk is full."},
        {"no line break", L"Disk is full.", "Disk is full."},
        {"carriage return alone stays", L"Disk is full.\r", "Disk is full.\\ud"},
        {"only a line break", L"\r\n", ""},
        // A text of one character keeps it, even a line feed.
        {"one line feed", L"\n", "\\ua"},
        {"inner line break stays", L"One.\r\nTwo.\r\n", "One.\\ud\\uaTwo."},
    };
    for (const Case& c : cases) {
        standin::SetSystemMessage(kCode, c.system);
        EXPECT_EQ(Narrow(ComErrorText(static_cast<HRESULT>(kCode))),
                  std::string(" COM Error [0x80041234]: (") + c.inParentheses + ")")
            << "case: " << c.name;
        EXPECT_EQ(standin::LiveLocalBlocks(), 0) << "case: " << c.name;
    }
}

TEST(ComErrorTextStandin, FailedSystemLookupGivesComposedText) {
    standin::FailCall("FormatMessageW");
    EXPECT_EQ(Narrow(ComErrorText(E_OUTOFMEMORY)),
              " COM Error [0x8007000e]: (Unknown error 0x8007000E)");
    standin::RemoveSystemMessage(14);
    EXPECT_EQ(Narrow(ComErrorText(E_OUTOFMEMORY)),
              " COM Error [0x8007000e]: (Unknown error 0x8007000E)");
}

TEST(ComErrorTextStandin, ReleasesTheErrorInformationAndItsDescription) {
    {
        const _com_error error(E_FAIL, standin::NewErrorInfo(L"Disk full"));
        EXPECT_EQ(Narrow(ComErrorText(error)), " COM Error [0x80004005]: {Disk full}");
        EXPECT_EQ(standin::LiveErrorInfos(), 1);
        EXPECT_EQ(standin::LiveStrings(), 0);
    }
    EXPECT_EQ(standin::LiveErrorInfos(), 0);
}

TEST(ComErrorTextStandin, DescriptionWithNulKeepsItsWholeLength) {
    const _com_error error(E_FAIL, standin::NewErrorInfo(std::wstring(L"a\0b", 3)));
    EXPECT_EQ(ComErrorText(error), std::wstring(L" COM Error [0x80004005]: {a\0b}", 30));
}

}  // namespace
}  // namespace morvane
