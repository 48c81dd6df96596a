// The reader takes its text from CustomActionData of the installer session.
#include <gtest/gtest.h>

#include "actiondata/ActionDataReader.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"
#include "support/ActionDataText.h"

namespace morvane {
namespace {

TEST(ActionDataReaderSession, ReadsCustomActionDataOnConstruction) {
    const MSIHANDLE session = standin::CreateSession();
    const std::wstring text = test::JoinSections({test::RowText({L"P", L"v"}), L"", L""});
    standin::RunAsScriptAction(session, text);
    ActionDataReader reader(session);
    EXPECT_EQ(reader.RawText(), text);
    ASSERT_TRUE(reader.Parse());
    ASSERT_EQ(reader.Sections().size(), 3u);
    EXPECT_EQ(reader.FindProperty(reader.Sections()[0], L"P"), L"v");
    EXPECT_EQ(standin::CallsOf("MsiGetPropertyW").size(), 2u);
}

TEST(ActionDataReaderSession, FailedReadIsLikeNoData) {
    const MSIHANDLE session = standin::CreateSession();
    standin::RunAsScriptAction(session, test::RowText({L"P", L"v"}));
    standin::FailCall("MsiGetPropertyW", 2);
    ActionDataReader reader(session);
    EXPECT_EQ(reader.RawText(), L"");
    EXPECT_FALSE(reader.Parse());
    EXPECT_TRUE(reader.Sections().empty());
}

}  // namespace
}  // namespace morvane
