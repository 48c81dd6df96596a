// The installer handle services over a session of the test package: the real
// installer under Wine, the stand-in natively.
#include <gtest/gtest.h>

#include "support/TestPackage.h"
#include "actiondata/ActionDataReader.h"
#include "installer/InstallerServices.h"
#include "support/TestFiles.h"

#include <string>

namespace morvane {
namespace {

using test::Narrow;

// These tests run GetProperty, FormatText, ScheduleAction and AcquireDatabase against an open
// session of the test package and check the answers on good, odd and invalid input. The fixture
// opens a new session for each test; the test changes or reads it, and TearDown closes it before
// asking whether handles are still open. That makes each test a leak check as well, so a service
// that forgets to close a record or database fails here even when its result is right. One test
// goes on to hand its session to ActionDataReader, to show that separator characters come through
// a property intact.
class PackageServices : public ::testing::Test {
  protected:
    void TearDown() override {
        // The session has to be closed here: members are destroyed only after TearDown, so without
        // this call it would still be open while the handles are counted.
        session_.Close();
        EXPECT_EQ(test::LeakedHandles(), 0u);
    }
    test::PackageSession session_{test::ThisFolderPackage()};
};

// Repeats the digits 0 to 9, so Digits(12) is 012345678901. The QX_Long property of the test
// package has to hold exactly Digits(300) for the long-value cases to pass.
std::wstring Digits(std::size_t count) {
    std::wstring text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<wchar_t>(L'0' + i % 10);
    return text;
}

TEST_F(PackageServices, GetProperty) {
    // A property that is not set reads as empty text. The wrongly cased name, the empty name and
    // the unset name therefore expect the same result, and a caller cannot tell them apart from a
    // property set to nothing.
    const struct {
        const char* name;
        std::wstring property;
        std::wstring value;
    } cases[] = {
        {"short value", L"QX_Short", L"value"},
        {"300 characters", L"QX_Long", Digits(300)},
        {"brackets are not expanded", L"QX_Ref", L"<[QX_Short]>"},
        {"non-ASCII characters", L"QX_Accented", L"Gr\u00fc\u00dfe"},
        {"unset property", L"QX_Unset", L""},
        {"names compare case-sensitively", L"qx_short", L""},
        {"empty name", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetProperty(session_.Get(), c.property), c.value) << "case: " << c.name;
    }
}

TEST_F(PackageServices, GetPropertyAfterSetAndClear) {
    ASSERT_EQ(MsiSetPropertyW(session_.Get(), L"QX_New", L"set"), ERROR_SUCCESS);
    EXPECT_EQ(GetProperty(session_.Get(), L"QX_New"), L"set");
    // Setting a property to empty text removes it, so the last read takes the same path as one of
    // a name that was never set.
    ASSERT_EQ(MsiSetPropertyW(session_.Get(), L"QX_New", L""), ERROR_SUCCESS);
    EXPECT_EQ(GetProperty(session_.Get(), L"QX_New"), L"");
}

TEST_F(PackageServices, GetPropertyOnHandlesThatAreNoSession) {
    EXPECT_EQ(GetProperty(0, L"QX_Short"), L"");
    // The offset makes a handle that is not zero and yet not this session. GetProperty answers
    // both kinds of bad handle with empty text, not with an error.
    EXPECT_EQ(GetProperty(session_.Get() + 0x1000, L"QX_Short"), L"");
}

TEST_F(PackageServices, FormatText) {
    // Inner brackets are resolved first: [QX_Pointer] gives a name, and that name is then looked
    // up to give "value". A {...} group with references survives only if all of them have a value,
    // while one holding plain text keeps its braces, so \d{3} passes unharmed. Text that comes out
    // of a property is not expanded a second time.
    const struct {
        const char* name;
        std::wstring text;
        std::wstring formatted;
    } cases[] = {
        {"plain text", L"plain", L"plain"},
        {"a property", L"<[QX_Short]>", L"<value>"},
        {"property at both ends", L"[QX_Short][QX_Short]", L"valuevalue"},
        {"unset property gives nothing", L"a[QX_Unset]b", L"ab"},
        {"300 characters", L"[QX_Long].", Digits(300) + L"."},
        {"nested reference", L"[[QX_Pointer]]", L"value"},
        {"escaped brackets", L"[\\[]QX_Short[\\]]", L"[QX_Short]"},
        {"unclosed bracket stays", L"a[QX_Short", L"a[QX_Short"},
        {"group with a set property", L"{a[QX_Short]b}", L"avalueb"},
        {"group with an unset property vanishes", L"x{c[QX_Unset]d}y", L"xy"},
        {"regular expression braces stay", L"\\d{3}", L"\\d{3}"},
        {"non-ASCII characters", L"[QX_Accented]!", L"Gr\u00fc\u00dfe!"},
        {"a value is not formatted again", L"[QX_Ref]", L"<[QX_Short]>"},
        {"empty brackets vanish", L"a[]b", L"ab"},
        {"escape takes the first character", L"[\\ab]", L"a"},
        {"escape of nothing", L"[\\]", L""},
        {"lone closing bracket stays", L"a]b", L"a]b"},
        {"nested reference to an unset property", L"[[QX_Unset]]", L""},
        {"one unset property removes the group", L"{[QX_Short] and [QX_Unset]}", L""},
        {"empty group vanishes", L"a{}b", L"ab"},
        {"nested groups without references stay", L"{a{b}c}", L"{a{b}c}"},
        {"a group with references holding a group vanishes", L"{{[QX_Short]}}", L""},
        {"field of the one-field record is empty", L"<[1]>", L"<>"},
        {"[~] gives a NUL, kept with what follows it", L"a[~]b", std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) {
        // The comparison is on whole std::wstring values, so the [~] case checks the NUL and the
        // "b" after it. Its expected text is built with an explicit length of 3, because a plain
        // literal would end at the NUL.
        EXPECT_EQ(FormatText(session_.Get(), c.text), c.formatted)
            << "case: " << c.name << " got " << Narrow(FormatText(session_.Get(), c.text));
    }
}

TEST_F(PackageServices, FormatTextOfEmptyTextIsEmpty) {
    EXPECT_EQ(FormatText(session_.Get(), L""), L"");
}

TEST_F(PackageServices, ScheduleActionOfADeferredActionClearsItsProperty) {
    ASSERT_EQ(MsiSetPropertyW(session_.Get(), L"QX_Deferred", L"data"), ERROR_SUCCESS);
    // The installer copies the property named like the action into the script when the action is
    // scheduled. ScheduleAction can therefore empty the property afterwards without losing the
    // data.
    EXPECT_TRUE(ScheduleAction(session_.Get(), L"QX_Deferred"));
    EXPECT_EQ(GetProperty(session_.Get(), L"QX_Deferred"), L"");
}

TEST_F(PackageServices, ScheduleActionOfAnUnknownActionKeepsItsProperty) {
    ASSERT_EQ(MsiSetPropertyW(session_.Get(), L"QX_NoSuchAction", L"data"), ERROR_SUCCESS);
    // When scheduling fails, the property is left as it was, and the result is the caller's sign
    // that nothing was queued. An empty name fails the same way.
    EXPECT_FALSE(ScheduleAction(session_.Get(), L"QX_NoSuchAction"));
    EXPECT_EQ(GetProperty(session_.Get(), L"QX_NoSuchAction"), L"data");
    EXPECT_FALSE(ScheduleAction(session_.Get(), L""));
}

TEST_F(PackageServices, SeparatorCharactersSurviveAPropertyAndTheReaderSplitsAtThem) {
    // The literal is split before "C" because C is a hex digit and \x1C would be read as one
    // character. \x1 stands between name and value, \x2 between pairs and \x3 between sections.
    // The text thus holds ProductCode={P} with an empty RollbackDisabled, then S=C, and after the
    // last \x3 an empty section.
    const std::wstring data =
        L"ProductCode\x1{P}\x2RollbackDisabled\x1\x3S\x1"
        L"C\x3";
    ASSERT_EQ(MsiSetPropertyW(session_.Get(), L"CustomActionData", data.c_str()), ERROR_SUCCESS);
    ActionDataReader reader(session_.Get());
    EXPECT_EQ(reader.RawText(), data);
    ASSERT_TRUE(reader.Parse());
    ASSERT_EQ(reader.Sections().size(), 3u);
    EXPECT_EQ(reader.FindProperty(reader.Sections()[0], L"ProductCode"), L"{P}");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(reader.Sections()[1], (ActionDataSection{{L"S", L"C"}}));
    EXPECT_TRUE(reader.Sections()[2].empty());
}

TEST_F(PackageServices, AcquireDatabaseOfTheSessionOwnsANewHandle) {
    // The wrapper is destroyed at the end of the test body, before TearDown counts handles, so an
    // owned handle that was not closed would show up there.
    DatabaseHandle database = AcquireDatabase(session_.Get());
    ASSERT_NE(database.Get(), 0u);
    EXPECT_NE(database.Get(), session_.Get());
    EXPECT_TRUE(database.IsOwned());
    EXPECT_NE(MsiGetDatabaseState(database.Get()), MSIDBSTATE_ERROR);
}

TEST_F(PackageServices, AcquireDatabaseOfADatabaseHandleBorrowsIt) {
    test::PackageDatabase package(test::ThisFolderPackage());
    {
        // The inner scope ends the borrowing wrapper's life while the package is still open, which
        // lets the check after it see whether the destructor left the handle alone.
        const DatabaseHandle database = AcquireDatabase(package.Get());
        EXPECT_EQ(database.Get(), package.Get());
        EXPECT_FALSE(database.IsOwned());
    }
    // Still open: the borrowed handle was not closed.
    EXPECT_NE(MsiGetDatabaseState(package.Get()), MSIDBSTATE_ERROR);
}

TEST_F(PackageServices, AcquireDatabaseOfNoHandleGivesNone) {
    const DatabaseHandle database = AcquireDatabase(0);
    EXPECT_EQ(database.Get(), 0u);
}

}  // namespace
}  // namespace morvane
