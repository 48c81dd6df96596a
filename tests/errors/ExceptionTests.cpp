#include <gtest/gtest.h>

#include "errors/Exception.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

using test::Narrow;

TEST(Exception, NumberFormStoresArgumentsAsNulSeparatedRun) {
    struct Case {
        const char* name;
        Exception exception;
        std::wstring arguments;
        std::vector<std::wstring> texts;
    };
    const Case cases[] = {
        {"one path",
         Exception(4116, {L"C:\\a.txt", nullptr}),
         std::wstring(L"C:\\a.txt\0\0", 10),
         {L"C:\\a.txt"}},
        {"no argument", Exception(4112, {nullptr}), std::wstring(1, L'\0'), {}},
        {"no marker", Exception(4112, {L"x", L"y"}), std::wstring(L"x\0y\0\0", 5), {L"x", L"y"}},
        // The marker ends the list even with texts after it.
        {"texts after the marker",
         Exception(4112, {L"x", nullptr, L"y"}),
         std::wstring(L"x\0\0", 3),
         {L"x"}},
        // An empty argument is stored, but a reader stops at it.
        {"empty middle argument",
         Exception(4159, {L"A", L"", L"C", nullptr}),
         std::wstring(L"A\0\0C\0\0", 6),
         {L"A"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exception.Arguments, c.arguments) << "case: " << c.name;
        EXPECT_EQ(ArgumentTexts(c.exception.Arguments), c.texts) << "case: " << c.name;
        EXPECT_TRUE(c.exception.Message.empty()) << "case: " << c.name;
    }
    const Exception e(4158, {L"p", nullptr});
    EXPECT_EQ(e.ErrorNumber, 4158);
}

TEST(Exception, MessageFormHasNoNumberAndNoArgumentSequence) {
    const Exception e(L" COM Error [0x80004005]: (x)");
    EXPECT_EQ(e.ErrorNumber, 0);
    EXPECT_EQ(Narrow(e.Message), " COM Error [0x80004005]: (x)");
    EXPECT_TRUE(e.Arguments.empty());
    EXPECT_TRUE(ArgumentTexts(e.Arguments).empty());
}

TEST(Exception, CopiesEveryFieldAndIsCaughtByReference) {
    try {
        throw Exception(4112, {L"C:\\x", nullptr});
    } catch (const Exception& caught) {
        const Exception copy = caught;
        EXPECT_EQ(copy.Arguments, caught.Arguments);
        EXPECT_EQ(copy.ErrorNumber, 4112);
        return;
    }
    ADD_FAILURE() << "not caught";
}

}  // namespace
}  // namespace morvane
