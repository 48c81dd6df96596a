// Installer conditions of the forms the table serializer builds, evaluated by
// the platform: the stand-in in the native build, msi.dll under Wine, over the
// same properties and component states. The table holds what Wine answers,
// so the stand-in is checked against it.
#include "installer/MsiApi.h"
#include "TestSession.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using test::Narrow;

// Each test puts a condition or a component name to the installer interface and compares the
// answer with fixed expectations. The fixture opens its session as it is built, and SetUp then
// adds properties, several of them at the edge of what reads as an integer. The conditions compare
// those values, so a value and the results that rest on it have to change together. Component
// states come with the session and are not set here. The last test needs no fixture, as it passes
// handle 0.
class MsiConditions : public ::testing::Test {
  protected:
    void SetUp() override {
        // UNSET, which many conditions name, is not in this list and so reads as empty. With NUM3
        // at 100, integer and text order differ: 42 is below 100, but the text "42" sorts after
        // "100". BIG is one above the largest signed 32-bit integer.
        ASSERT_NE(session_.Get(), 0u);
        for (const auto& p : {std::pair<const wchar_t*, const wchar_t*>{L"NUM", L"42"},
                              {L"NEG", L"-7"},
                              {L"TXT", L"Hello"},
                              {L"ZERO", L"0"},
                              {L"SPACED", L" 42"},
                              {L"PLUS", L"+5"},
                              {L"BIG", L"2147483648"},
                              {L"NUM3", L"100"},
                              {L"LOWER", L"a"},
                              {L"UPPER", L"B"}}) {
            // A failed assertion ends SetUp, and the framework then skips the test body, so no
            // condition is judged over half the properties.
            ASSERT_EQ(MsiSetPropertyW(session_.Get(), p.first, p.second), 0u) << Narrow(p.first);
        }
    }

    test::PackageSession session_ = test::OpenTestSession();
};

// The operands decide how a comparison is made. NUM < "5" is false because a property and a quoted
// number compare as integers, 42 against 5, while "10" < "9" is true because two quoted texts
// compare as text. Between integers, >< looks for shared bits (42 shares one with 2, none with 1),
// << compares the upper 16 bits (65536 has 1 there) and >> the lower 16.
TEST_F(MsiConditions, EvaluateAsTheInstallerDoes) {
    // Components of the test package: Comp1 is being installed (installed 2,
    // action 3), Comp2 has no action (installed 2, action -1), Nope does not
    // exist.
    struct Case {
        // In the serializer's form, Comp1 passes on the left side with 2 = 2 and 3 = 3. Comp2
        // fails on both sides, as its action -1 equals neither 3 nor 2. Nope passes on the right
        // side, since two unknown states both read as empty and are equal.
        const wchar_t* condition;
        // NONE for a blank condition and ERROR for a malformed one are values of their own, so a
        // caller that tests only against FALSE would take both for a pass.
        MSICONDITION expected;
    } const cases[] = {
        // empty and malformed conditions
        {L"", MSICONDITION_NONE},
        {L"   ", MSICONDITION_NONE},
        {L"(TXT", MSICONDITION_ERROR},
        {L"TXT=", MSICONDITION_ERROR},
        {L"=1", MSICONDITION_ERROR},
        {L"TXT AND", MSICONDITION_ERROR},
        {L"AND", MSICONDITION_ERROR},
        {L"TXT = \"Hello", MSICONDITION_ERROR},
        {L"TXT == \"Hello\"", MSICONDITION_ERROR},
        {L"1 = 1 = 1", MSICONDITION_ERROR},
        {L"()", MSICONDITION_ERROR},
        {L"NUM = (42)", MSICONDITION_ERROR},
        {L"((?=2) AND ($=3)) OR (? = $)", MSICONDITION_ERROR},
        // a value alone
        {L"TXT", MSICONDITION_TRUE},
        {L"UNSET", MSICONDITION_FALSE},
        {L"ZERO", MSICONDITION_TRUE},
        {L"0", MSICONDITION_FALSE},
        {L"-1", MSICONDITION_TRUE},
        {L"\"\"", MSICONDITION_FALSE},
        {L"\"x\"", MSICONDITION_TRUE},
        // properties, integers and texts
        {L"NUM=42", MSICONDITION_TRUE},
        {L"NUM = \"042\"", MSICONDITION_TRUE},
        {L"NUM < \"5\"", MSICONDITION_FALSE},
        {L"NUM < NUM3", MSICONDITION_TRUE},
        {L"NEG=-7", MSICONDITION_TRUE},
        {L"SPACED = 42", MSICONDITION_FALSE},
        {L"PLUS = 5", MSICONDITION_FALSE},
        {L"BIG = 2147483648", MSICONDITION_FALSE},
        {L"\"10\" < \"9\"", MSICONDITION_TRUE},
        {L"\"-7\" = -7", MSICONDITION_FALSE},
        {L"TXT = 1", MSICONDITION_FALSE},
        {L"TXT <> 1", MSICONDITION_TRUE},
        {L"TXT < 1", MSICONDITION_FALSE},
        {L"UNSET=\"\"", MSICONDITION_TRUE},
        {L"UNSET=0", MSICONDITION_FALSE},
        {L"UNSET<>0", MSICONDITION_TRUE},
        {L"ZERO = \"\"", MSICONDITION_FALSE},
        {L"TXT=\"Hello\"", MSICONDITION_TRUE},
        {L"TXT=\"hello\"", MSICONDITION_FALSE},
        {L"TXT~=\"hello\"", MSICONDITION_TRUE},
        {L"TXT=Hello", MSICONDITION_FALSE},
        {L"LOWER < UPPER", MSICONDITION_FALSE},
        {L"LOWER ~< UPPER", MSICONDITION_TRUE},
        {L"TXT><\"ell\"", MSICONDITION_TRUE},
        {L"TXT<<\"He\"", MSICONDITION_TRUE},
        {L"TXT>>\"lo\"", MSICONDITION_TRUE},
        {L"TXT~><\"ELL\"", MSICONDITION_TRUE},
        {L"\"\" >< \"\"", MSICONDITION_FALSE},
        {L"TXT >< \"\"", MSICONDITION_TRUE},
        {L"NUM><2", MSICONDITION_TRUE},
        {L"NUM><1", MSICONDITION_FALSE},
        {L"NUM<<42", MSICONDITION_FALSE},
        {L"NUM>>42", MSICONDITION_TRUE},
        {L"65536<<1", MSICONDITION_TRUE},
        // logic and precedence
        {L"NOT UNSET", MSICONDITION_TRUE},
        {L"not TXT", MSICONDITION_FALSE},
        {L"Not UNSET aNd TXT", MSICONDITION_TRUE},
        {L"TXT or UNSET", MSICONDITION_TRUE},
        {L"UNSET OR TXT AND UNSET", MSICONDITION_FALSE},
        {L"TXT XOR NUM OR UNSET", MSICONDITION_FALSE},
        {L"NOT UNSET AND UNSET", MSICONDITION_FALSE},
        {L"UNSET IMP TXT", MSICONDITION_TRUE},
        {L"TXT EQV NUM", MSICONDITION_TRUE},
        {L"(((TXT)))", MSICONDITION_TRUE},
        {L"NOT(TXT)", MSICONDITION_FALSE},
        {L"NUM=42AND TXT", MSICONDITION_TRUE},
        // component states
        {L"?Comp1=2", MSICONDITION_TRUE},
        {L"$Comp1=3", MSICONDITION_TRUE},
        {L"$Comp1 > ?Comp1", MSICONDITION_TRUE},
        {L"$Comp1 = \"3\"", MSICONDITION_FALSE},
        {L"$Comp2=-1", MSICONDITION_TRUE},
        {L"$Comp2", MSICONDITION_TRUE},
        {L"?Comp2=$Comp2", MSICONDITION_FALSE},
        {L"$Nope", MSICONDITION_FALSE},
        {L"?Nope=\"\"", MSICONDITION_TRUE},
        {L"?Nope = $Nope", MSICONDITION_TRUE},
        // the component check, as the serializer writes it
        {L"((?Comp1=2) AND ($Comp1=3)) OR (?Comp1 = $Comp1)", MSICONDITION_TRUE},
        {L"((?Comp2=2) AND ($Comp2=3)) OR (?Comp2 = $Comp2)", MSICONDITION_FALSE},
        {L"((?Nope=2) AND ($Nope=3)) OR (?Nope = $Nope)", MSICONDITION_TRUE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MsiEvaluateConditionW(session_.Get(), c.condition), c.expected)
            << "case: " << Narrow(c.condition);
    }
}

// Component names match by exact case: comp1 is as unknown as Nope.
TEST_F(MsiConditions, ComponentStatesOfThePackage) {
    struct Case {
        const wchar_t* component;
        UINT result;
        int installed;  // INSTALLSTATE_NOTUSED: left as it was
        int action;
    } const cases[] = {
        {L"Comp1", ERROR_SUCCESS, INSTALLSTATE_ABSENT, INSTALLSTATE_LOCAL},
        {L"Comp2", ERROR_SUCCESS, INSTALLSTATE_ABSENT, INSTALLSTATE_UNKNOWN},
        {L"Nope", ERROR_UNKNOWN_COMPONENT, INSTALLSTATE_NOTUSED, INSTALLSTATE_NOTUSED},
        {L"comp1", ERROR_UNKNOWN_COMPONENT, INSTALLSTATE_NOTUSED, INSTALLSTATE_NOTUSED},
        {L"", ERROR_UNKNOWN_COMPONENT, INSTALLSTATE_NOTUSED, INSTALLSTATE_NOTUSED},
    };
    for (const Case& c : cases) {
        // Set anew for each case, because the unknown components must leave both outputs
        // untouched, and values kept from the row before would hide that.
        INSTALLSTATE installed = INSTALLSTATE_NOTUSED;
        INSTALLSTATE action = INSTALLSTATE_NOTUSED;
        EXPECT_EQ(MsiGetComponentStateW(session_.Get(), c.component, &installed, &action), c.result)
            << "case: " << Narrow(c.component);
        EXPECT_EQ(installed, c.installed) << "case: " << Narrow(c.component);
        EXPECT_EQ(action, c.action) << "case: " << Narrow(c.component);
    }
}

TEST(MsiConditionsHandle, InvalidHandleIsAnError) {
    // The condition 1 is true in a valid session, so the error here can come only from the handle.
    EXPECT_EQ(MsiEvaluateConditionW(0, L"1"), MSICONDITION_ERROR);
    INSTALLSTATE installed = INSTALLSTATE_UNKNOWN;
    INSTALLSTATE action = INSTALLSTATE_UNKNOWN;
    EXPECT_EQ(MsiGetComponentStateW(0, L"Comp1", &installed, &action),
              static_cast<UINT>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace morvane
