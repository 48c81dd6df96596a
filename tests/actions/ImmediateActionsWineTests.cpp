// OnMorvaneInstall inside a real msi.dll session. The test package does not
// define the three custom actions, so msi.dll refuses to schedule the first
// (ERROR_FUNCTION_NOT_CALLED): the export stops there with 1603 and the
// property it set keeps the filtered ActionData.
#include "actions/ImmediateActions.h"
#include "actiondata/ActionDataFormat.h"

#include "TestSession.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace morvane {
namespace {

using test::Narrow;

TEST(ImmediateActionsWine, UnknownActionStopsTheHandOffAtTheFirstName) {
    const test::PackageSession session = test::OpenTestSession();
    ASSERT_NE(session.Get(), 0u);
    ASSERT_EQ(MsiDoActionW(session.Get(), L"QX_MorvaneRollback"),
              static_cast<UINT>(ERROR_FUNCTION_NOT_CALLED));

    EXPECT_EQ(OnMorvaneInstall(session.Get()), 1603u);
    // The three names were hidden before the first property was set.
    EXPECT_EQ(Narrow(test::PropertyOf(session.Get(), L"MsiHiddenProperties")),
              "QX_MorvaneRollback;QX_MorvaneCommit;QX_MorvaneConfig");
    const std::wstring data = test::PropertyOf(session.Get(), L"QX_MorvaneRollback");
    EXPECT_EQ(test::PropertyOf(session.Get(), L"QX_MorvaneCommit"), L"");
    EXPECT_EQ(test::PropertyOf(session.Get(), L"QX_MorvaneConfig"), L"");

    // The real component states decide the filter: only SET1, whose Comp1 is
    // being installed, reaches section 1; all rules reach section 2.
    const std::wstring F(1, kFieldSeparator);
    const std::wstring S(1, kSectionSeparator);
    const std::size_t first = data.find(S);
    const std::size_t second = data.find(S, first + 1);
    ASSERT_NE(second, std::wstring::npos) << Narrow(data);
    EXPECT_EQ(Narrow(data.substr(first + 1, second - first - 1)),
              Narrow(L"SET1" + F + L"Comp1" + F + L"*.ini" + F + F +
                     test::PropertyOf(session.Get(), L"INSTALLDIR") + F + L"1"));
    EXPECT_EQ(
        std::count(data.begin() + static_cast<std::ptrdiff_t>(second), data.end(), kRowSeparator),
        2)
        << "three rules";
}

TEST(ImmediateActionsWine, ValueHoldingASeparatorStopsTheHandOffBeforeAnyPropertyIsSet) {
    const test::PackageSession session = test::OpenTestSession();
    ASSERT_NE(session.Get(), 0u);
    ASSERT_EQ(MsiSetPropertyW(session.Get(), L"QX_TEST_MORVANE_DIRECTORY",
                              L"C:\\a\x0002"
                              L"b"),
              0u);
    EXPECT_EQ(OnMorvaneInstall(session.Get()), 1603u);
    for (const wchar_t* name : {L"QX_MorvaneRollback", L"QX_MorvaneCommit", L"QX_MorvaneConfig",
                                L"MsiHiddenProperties"}) {
        EXPECT_EQ(test::PropertyOf(session.Get(), name), L"") << Narrow(name);
    }
}

}  // namespace
}  // namespace morvane
