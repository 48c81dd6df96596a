// The install-time row filter over the stand-in installer's component states.
#include "actions/KeepRowForComponentState.h"

#include "model/FileSet.h"

#include "standin/Faults.h"
#include "standin/MsiConditionsControl.h"
#include "standin/MsiControl.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Options fields with the bits the filter reads, by name.
const std::wstring kOnInstall = std::to_wstring(SetOption::ApplyOnInstall);
const std::wstring kOnUninstall = std::to_wstring(SetOption::ApplyOnUninstall);
// The bits are joined as numbers before the conversion to text: 1 and 2 give "3", a single decimal
// field that the filter can parse.
const std::wstring kBoth = std::to_wstring(SetOption::ApplyOnInstall | SetOption::ApplyOnUninstall);
const std::wstring kNoBit = L"0";

// Builds a QX_MorvaneSet row in which only the component and the options vary. The other columns
// hold fixed values, so a different verdict between two cases comes from those two fields or from
// the component's states.
TableRow FileSetRow(const std::wstring& component, const std::wstring& options) {
    return TableRow{
        {L"Key", L"SET1"},          {L"Component", component},     {L"FileName", L"*.ini"},
        {L"ExcludedFileName", L""}, {L"Directory", L"INSTALLDIR"}, {L"Options", options}};
}

// The expected values follow one rule. An action state of local or source needs the install bit;
// default counts as an install only over a component already local or source. Absent or removed
// needs the uninstall bit and a component installed as local or source. Any other action state
// drops the row, even with both bits set.
TEST(KeepRowForComponentState, FollowsActionStateInstalledStateAndOptions) {
    constexpr INSTALLSTATE kUnknown = INSTALLSTATE_UNKNOWN;
    constexpr INSTALLSTATE kRemoved = INSTALLSTATE_REMOVED;
    constexpr INSTALLSTATE kAbsent = INSTALLSTATE_ABSENT;
    constexpr INSTALLSTATE kLocal = INSTALLSTATE_LOCAL;
    constexpr INSTALLSTATE kSource = INSTALLSTATE_SOURCE;
    constexpr INSTALLSTATE kDefault = INSTALLSTATE_DEFAULT;
    struct Case {
        const char* name;
        INSTALLSTATE action;
        INSTALLSTATE installed;
        // Kept as text so that the parsing can be tested too: "2x" reads as 2 and has the
        // uninstall bit, while "0x1" stops at the x and reads as 0. The clamped minimum,
        // 0x80000000, is not zero but has neither of the two low bits, so its row is dropped.
        std::wstring options;
        bool kept;
    } const cases[] = {
        {"install local, on install", kLocal, kAbsent, kOnInstall, true},
        {"install from source, on install", kSource, kUnknown, kOnInstall, true},
        {"install, on uninstall only", kLocal, kAbsent, kOnUninstall, false},
        {"install, both bits", kLocal, kAbsent, kBoth, true},
        {"install, no bit", kLocal, kAbsent, kNoBit, false},
        {"default over local", kDefault, kLocal, kOnInstall, true},
        {"default over source", kDefault, kSource, kOnInstall, true},
        {"default over absent", kDefault, kAbsent, kOnInstall, false},
        {"default over local, on uninstall only", kDefault, kLocal, kOnUninstall, false},
        {"remove local, on uninstall", kAbsent, kLocal, kOnUninstall, true},
        {"remove source, on uninstall", kRemoved, kSource, kOnUninstall, true},
        {"remove, both bits", kAbsent, kLocal, kBoth, true},
        {"remove, on install only", kAbsent, kLocal, kOnInstall, false},
        {"remove, not installed locally", kAbsent, kAbsent, kOnUninstall, false},
        {"remove, advertised", kRemoved, INSTALLSTATE_ADVERTISED, kOnUninstall, false},
        {"no action, installed", kUnknown, kLocal, kOnInstall, false},
        {"no action, both bits", kUnknown, kLocal, kBoth, false},
        {"broken", INSTALLSTATE_BROKEN, kLocal, kBoth, false},
        {"other bits do not matter", kLocal, kAbsent,
         std::to_wstring(SetOption::ApplyOnInstall | SetOption::Recursive | SetOption::StopOnError),
         true},
        // Options read as the C library reads a decimal number.
        {"empty options", kLocal, kAbsent, L"", false},
        {"not a number", kLocal, kAbsent, L"abc", false},
        {"leading white space", kLocal, kAbsent, L" \t1", true},
        {"plus sign", kLocal, kAbsent, L"+1", true},
        {"digits then text", kAbsent, kLocal, L"2x", true},
        {"text then digits", kLocal, kAbsent, L"x1", false},
        {"hexadecimal is 0", kLocal, kAbsent, L"0x1", false},
        {"negative one has every bit", kAbsent, kLocal, L"-1", true},
        {"too large: clamped to 0x7FFFFFFF", kAbsent, kLocal, L"99999999999", true},
        {"too small: clamped to 0x80000000", kLocal, kAbsent, L"-99999999999", false},
    };
    for (const Case& c : cases) {
        standin::ResetAll();
        const MSIHANDLE session = standin::CreateSession();
        // The installed state comes before the action state here, the reverse of the order in
        // Case. Both have the same type, so the compiler would not notice a swap.
        standin::SetComponentState(session, L"Comp1", c.installed, c.action);
        EXPECT_EQ(
            KeepRowForComponentState(L"QX_MorvaneSet", session, FileSetRow(L"Comp1", c.options)),
            c.kept)
            << "case: " << c.name;
    }
}

TEST(KeepRowForComponentState, RowsOfOtherTablesAlwaysStay) {
    const MSIHANDLE session = standin::CreateSession();
    const TableRow rule{{L"MorvaneSet", L"SET1"}, {L"Options", L"0"}};
    // The table name must match exactly: a different case, an added suffix or an empty name each
    // make it another table.
    for (const wchar_t* table : {L"QX_Morvane", L"qx_morvaneset", L"QX_MorvaneSet2", L""}) {
        EXPECT_TRUE(KeepRowForComponentState(table, session, rule));
        // In QX_MorvaneSet this row would be dropped for its missing bits alone; the null handle
        // and unknown component show that neither matters for other tables.
        EXPECT_TRUE(KeepRowForComponentState(table, 0, FileSetRow(L"Nope", kNoBit)));
    }
    EXPECT_TRUE(standin::CallsOf("MsiGetComponentStateW").empty());
}

TEST(KeepRowForComponentState, UnreadableComponentStateDropsTheRow) {
    const MSIHANDLE session = standin::CreateSession();
    // With this state and both option bits a row for Comp1 is kept, so a drop below can only come
    // from a state that could not be read.
    standin::SetComponentState(session, L"Comp1", INSTALLSTATE_ABSENT, INSTALLSTATE_LOCAL);
    struct Case {
        const char* name;
        MSIHANDLE handle;
        TableRow row;
    } const cases[] = {
        {"unknown component", session, FileSetRow(L"Nope", kBoth)},
        {"empty component", session, FileSetRow(L"", kBoth)},
        {"no component column", session, TableRow{{L"Key", L"S"}, {L"Options", kBoth}}},
        {"invalid handle", session + 1000, FileSetRow(L"Comp1", kBoth)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(KeepRowForComponentState(L"QX_MorvaneSet", c.handle, c.row))
            << "case: " << c.name;
    }
    // The fault covers one call, which the next expectation uses up. The same row is then kept by
    // the last one, so the two must stay in this order.
    standin::FailCall("MsiGetComponentStateW");
    EXPECT_FALSE(KeepRowForComponentState(L"QX_MorvaneSet", session, FileSetRow(L"Comp1", kBoth)))
        << "case: failing call";
    EXPECT_TRUE(KeepRowForComponentState(L"QX_MorvaneSet", session, FileSetRow(L"Comp1", kBoth)));
}

}  // namespace
}  // namespace morvane
