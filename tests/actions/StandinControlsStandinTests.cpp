// The stand-in controls the tests of the immediate actions rest on: component
// states set per session, and failures armed for one name of a call.
#include "installer/MsiApi.h"
#include "standin/Faults.h"
#include "standin/MsiConditionsControl.h"
#include "standin/MsiControl.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(ComponentStates, BelongToTheirSession) {
    const MSIHANDLE first = standin::CreateSession();
    const MSIHANDLE second = standin::CreateSession();
    standin::SetComponentState(first, L"C", INSTALLSTATE_LOCAL, INSTALLSTATE_ABSENT);
    INSTALLSTATE installed = INSTALLSTATE_NOTUSED;
    INSTALLSTATE action = INSTALLSTATE_NOTUSED;
    ASSERT_EQ(MsiGetComponentStateW(first, L"C", &installed, &action), 0u);
    EXPECT_EQ(installed, INSTALLSTATE_LOCAL);
    EXPECT_EQ(action, INSTALLSTATE_ABSENT);
    EXPECT_EQ(MsiGetComponentStateW(second, L"C", &installed, &action),
              static_cast<UINT>(ERROR_UNKNOWN_COMPONENT));
    // The ? prefix reads the installed state and $ the action: local is 3 and absent is 2, in the
    // order the two were set.
    EXPECT_EQ(MsiEvaluateConditionW(first, L"?C=3 AND $C=2"), MSICONDITION_TRUE);

    // Setting the same component again replaces both states, so the condition now sees 2 and 4.
    standin::SetComponentState(first, L"C", INSTALLSTATE_ABSENT, INSTALLSTATE_SOURCE);
    EXPECT_EQ(MsiEvaluateConditionW(first, L"?C=2 AND $C=4"), MSICONDITION_TRUE);
    standin::ClearComponents(first);
    EXPECT_EQ(MsiGetComponentStateW(first, L"C", &installed, &action),
              static_cast<UINT>(ERROR_UNKNOWN_COMPONENT));
}

TEST(ComponentStates, InjectedFailuresAndBadArguments) {
    const MSIHANDLE session = standin::CreateSession();
    standin::SetComponentState(session, L"C", INSTALLSTATE_LOCAL, INSTALLSTATE_LOCAL);
    INSTALLSTATE installed = INSTALLSTATE_NOTUSED;
    INSTALLSTATE action = INSTALLSTATE_NOTUSED;
    standin::FailCall("MsiGetComponentStateW");
    EXPECT_NE(MsiGetComponentStateW(session, L"C", &installed, &action), 0u);
    EXPECT_EQ(installed, INSTALLSTATE_NOTUSED);
    // The armed failure was used up by the call before, so this error comes from the null name
    // itself.
    EXPECT_EQ(MsiGetComponentStateW(session, nullptr, &installed, &action),
              static_cast<UINT>(ERROR_INVALID_PARAMETER));
    standin::FailCall("MsiEvaluateConditionW");
    EXPECT_EQ(MsiEvaluateConditionW(session, L"1"), MSICONDITION_ERROR);
    EXPECT_EQ(MsiEvaluateConditionW(session, L"1"), MSICONDITION_TRUE);
    EXPECT_EQ(MsiEvaluateConditionW(session, nullptr), MSICONDITION_NONE);
    // The call that was made to fail is logged as well: one failed, one true and one with a null
    // condition make three.
    EXPECT_EQ(standin::CallsOf("MsiEvaluateConditionW").size(), 3u);
}

TEST(NamedFailures, FailOnlyTheCallsAboutThatName) {
    const MSIHANDLE session = standin::CreateSession();
    standin::FailCall("MsiSetPropertyW:QX_B", 2);
    EXPECT_EQ(MsiSetPropertyW(session, L"QX_A", L"1"), 0u);
    EXPECT_EQ(MsiSetPropertyW(session, L"QX_B", L"1"), 0u) << "first call about QX_B passes";
    // Calls about QX_A do not advance the count for QX_B. This is the third call in all, yet the
    // next one is only the second about QX_B, and that is the one that fails.
    EXPECT_EQ(MsiSetPropertyW(session, L"QX_A", L"2"), 0u);
    EXPECT_NE(MsiSetPropertyW(session, L"QX_B", L"2"), 0u) << "second call about QX_B fails";
    EXPECT_EQ(MsiSetPropertyW(session, L"QX_B", L"3"), 0u) << "count 1: only once";
    EXPECT_EQ(standin::SessionProperty(session, L"QX_B"), L"3");
    // A name is a whole word: QX_B does not arm QX_BC.
    standin::FailCall("MsiDoActionW:QX_B", 1, -1);
    EXPECT_EQ(MsiDoActionW(session, L"QX_BC"), 0u);
    EXPECT_NE(MsiDoActionW(session, L"QX_B"), 0u);
    // With a count of -1 the failure is not used up and also hits this repeated call.
    EXPECT_NE(MsiDoActionW(session, L"QX_B"), 0u);
    // A failure armed for the function alone still counts every call.
    standin::FailCall("MsiDoActionW", 2);
    // Counting starts when the failure is armed: the three calls above are not included, so QX_C
    // is the first and QX_D the second.
    EXPECT_EQ(MsiDoActionW(session, L"QX_C"), 0u);
    EXPECT_NE(MsiDoActionW(session, L"QX_D"), 0u);
}

}  // namespace
}  // namespace morvane
