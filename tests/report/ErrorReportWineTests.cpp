#include <gtest/gtest.h>

#include "report/ErrorReport.h"
#include "installer/DatabaseView.h"
#include "support/TestFiles.h"
#include "support/TestPackage.h"

namespace morvane {
namespace {

using test::Narrow;

// A session of the test package, as an immediate custom action gets it.
test::PackageSession OpenSession() { return test::PackageSession(test::ThisFolderPackage()); }

TEST(ErrorReportWine, ErrorTemplatesFormatWithFieldOneEmpty) {
    const test::PackageSession session = OpenSession();
    ASSERT_NE(session.Get(), 0u);
    struct Case {
        const char* name;
        int number;
        std::wstring arguments;
        const char* text;
    };
    const Case cases[] = {
        {"one argument", 4116, std::wstring(L"C:\\a.txt\0\0", 10),
         "Cannot back up the file C:\\a.txt."},
        {"[1] formats to nothing", 4159, std::wstring(L"x\0y\0\0", 5), "Rule  failed on x and y."},
        // A text longer than any first guess of a buffer.
        {"long argument", 4116, std::wstring(600, L'p') + std::wstring(2, L'\0'), nullptr},
    };
    for (const Case& c : cases) {
        std::wstring errorTemplate;
        {
            DatabaseView view(session.Get());
            errorTemplate = view.ErrorMessage(c.number);
        }
        ASSERT_FALSE(errorTemplate.empty()) << "case: " << c.name;
        std::wstring text;
        ASSERT_TRUE(FormatErrorText(session.Get(), errorTemplate, c.arguments, text))
            << "case: " << c.name;
        if (c.text != nullptr) {
            EXPECT_EQ(Narrow(text), c.text) << "case: " << c.name;
        } else {
            EXPECT_EQ(text, L"Cannot back up the file " + std::wstring(600, L'p') + L".")
                << "case: " << c.name;
        }
    }
}

TEST(ErrorReportWine, ReportsOutsideTheScriptAndWithHandleZeroReturn) {
    const Exception numbered(4116, {L"C:\\a.txt", nullptr});
    const Exception text(L"Something failed");
    {
        const test::PackageSession session = OpenSession();
        ASSERT_NE(session.Get(), 0u);
        EXPECT_FALSE(MsiGetMode(session.Get(), MSIRUNMODE_SCHEDULED));
        // Message boxes return at once without a display.
        ReportException(numbered, session.Get());
        ReportException(text, session.Get());
        ReportException(Exception(4158, {L"x", nullptr}), session.Get());
    }
    ReportException(numbered, 0);
    ReportException(text, 0);
    EXPECT_EQ(LogText(0, L"text"), 0);
    EXPECT_EQ(LogErrorNumber(0, 4116, numbered.Arguments), 0);
    // Every record and view the reports opened is closed again.
    EXPECT_EQ(MsiCloseAllHandles(), 0u);
}

}  // namespace
}  // namespace morvane
