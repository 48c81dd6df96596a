// The JSON tokenizer, JSON Pointers and the edits: a value's units alone
// change, created members and items are laid out as their neighbours are,
// a deleted one goes with its comma, comments stay.
#include "structured/JsonDocument.h"
#include "structured/JsonEdit.h"
#include "structured/JsonPointer.h"
#include "structured/StructuredFailure.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

const std::wstring kSettings =
    L"{\r\n"
    L"  // where the service listens\r\n"
    L"  \"Kestrel\": { \"Port\": 5000, \"Host\": \"localhost\" },\r\n"
    L"  \"ConnectionStrings\": {\r\n"
    L"    \"Default\": \"Server=.;Database=app\", /* the main one */\r\n"
    L"    \"Logs\": \"Server=.;Database=logs\"\r\n"
    L"  },\r\n"
    L"  \"Urls\": [\"http://a\", \"http://b\"],\r\n"
    L"  \"a/b\": 1, \"m~n\": 2,\r\n"
    L"  \"Empty\": {},\r\n"
    L"  \"List\": [\r\n"
    L"  ]\r\n"
    L"}\r\n";

std::wstring With(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::wstring::npos) << "fixture lacks the text to change";
    EXPECT_EQ(text.find(from, at + 1), std::wstring::npos) << "fixture text occurs twice";
    std::wstring result = text;
    return result.replace(at, from.size(), to);
}

TEST(JsonEdit, ChangesOneValueAndLaysOutWhatItAdds) {
    const struct {
        const char* name;
        std::wstring pointer;
        StructuredAction action;
        std::wstring value;
        bool jsonText;
        std::wstring from, to;
    } cases[] = {
        {"string, escaped", L"/ConnectionStrings/Default", StructuredAction::Set,
         L"Server=\"x\"\\y\n", false, L"\"Server=.;Database=app\"",
         L"\"Server=\\\"x\\\"\\\\y\\n\""},
        {"number as JSON text", L"/Kestrel/Port", StructuredAction::Set, L" 8080 ", true, L"5000",
         L"8080"},
        {"object as JSON text", L"/Kestrel/Host", StructuredAction::Set, L"{\"a\": [true]}", true,
         L"\"localhost\"", L"{\"a\": [true]}"},
        {"array item", L"/Urls/1", StructuredAction::Set, L"http://c", false, L"\"http://b\"",
         L"\"http://c\""},
        {"escaped tokens", L"/a~1b", StructuredAction::Set, L"3", true, L"\"a/b\": 1",
         L"\"a/b\": 3"},
        {"tilde token", L"/m~0n", StructuredAction::Set, L"3", true, L"\"m~n\": 2", L"\"m~n\": 3"},
        {"member created on its own line", L"/ConnectionStrings/New", StructuredAction::Create,
         L"v", false, L"\"Server=.;Database=logs\"\r\n",
         L"\"Server=.;Database=logs\",\r\n    \"New\": \"v\"\r\n"},
        {"member created inline", L"/Kestrel/Tls", StructuredAction::Create, L"true", true,
         L"\"localhost\" }", L"\"localhost\", \"Tls\": true }"},
        {"item appended", L"/Urls/-", StructuredAction::Create, L"http://c", false,
         L"\"http://b\"]", L"\"http://b\", \"http://c\"]"},
        {"member created in an empty object", L"/Empty/k", StructuredAction::Create, L"1", true,
         L"{}", L"{\r\n    \"k\": 1\r\n  }"},
        {"item appended to a blank array", L"/List/-", StructuredAction::Create, L"1", true,
         L"[\r\n  ]", L"[\r\n    1\r\n  ]"},
        {"create of what exists sets it", L"/Kestrel/Port", StructuredAction::Create, L"1", true,
         L"5000", L"1"},
        {"first member deleted", L"/Kestrel/Port", StructuredAction::Delete, L"", false,
         L"{ \"Port\": 5000, \"Host\"", L"{ \"Host\""},
        {"last member deleted, comment before it goes too", L"/ConnectionStrings/Logs",
         StructuredAction::Delete, L"", false,
         L", /* the main one */\r\n    \"Logs\": \"Server=.;Database=logs\"", L""},
        {"item deleted", L"/Urls/0", StructuredAction::Delete, L"", false,
         L"[\"http://a\", \"http://b\"]", L"[\"http://b\"]"},
        {"middle member deleted with the comma before it", L"/ConnectionStrings",
         StructuredAction::Delete, L"", false,
         L",\r\n  \"ConnectionStrings\": {\r\n    \"Default\": \"Server=.;Database=app\", /* the "
         L"main one */\r\n    \"Logs\": \"Server=.;Database=logs\"\r\n  }",
         L""},
    };
    for (const auto& c : cases) {
        std::wstring text = kSettings;
        StructuredEdit edit;
        edit.path = c.pointer;
        edit.action = c.action;
        edit.value = c.value;
        edit.jsonText = c.jsonText;
        EXPECT_EQ(EditJson(text, edit), 1u) << "case: " << c.name;
        EXPECT_EQ(text, With(kSettings, c.from, c.to)) << "case: " << c.name;
        EXPECT_NO_THROW(JsonDocument{text}) << "case: " << c.name;
    }
}

TEST(JsonEdit, MatchesNothingWithoutTouchingTheText) {
    const struct {
        std::wstring pointer;
        StructuredAction action;
    } cases[] = {
        {L"/None", StructuredAction::Set},      {L"/None", StructuredAction::Delete},
        {L"/Urls/2", StructuredAction::Set},    {L"/Urls/01", StructuredAction::Set},
        {L"/Urls/-", StructuredAction::Set},    {L"/Kestrel/Port/x", StructuredAction::Create},
        {L"/None/x", StructuredAction::Create}, {L"/Urls/5", StructuredAction::Create},
    };
    for (const auto& c : cases) {
        std::wstring text = kSettings;
        StructuredEdit edit;
        edit.path = c.pointer;
        edit.action = c.action;
        EXPECT_EQ(EditJson(text, edit), 0u) << "case: " << testing::PrintToString(c.pointer);
        EXPECT_EQ(text, kSettings);
    }
}

TEST(JsonEdit, LastOfDuplicateKeysTheWholeDocumentAndTheOnlyItem) {
    std::wstring text = L"{\"a\": 1, \"a\": 2}";
    StructuredEdit edit;
    edit.path = L"/a";
    edit.value = L"3";
    edit.jsonText = true;
    EditJson(text, edit);
    EXPECT_EQ(text, L"{\"a\": 1, \"a\": 3}");
    edit.path = L"";
    EditJson(text, edit);
    EXPECT_EQ(text, L"3");
    // The only item goes with everything between the brackets.
    text = L"{ \"x\": [ 1 ] }";
    edit.path = L"/x/0";
    edit.action = StructuredAction::Delete;
    EXPECT_EQ(EditJson(text, edit), 1u);
    EXPECT_EQ(text, L"{ \"x\": [] }");
}

TEST(JsonDocument, RefusesWithWhereAndWhy) {
    const struct {
        const char* name;
        std::wstring text;
        std::size_t line, column;
    } cases[] = {
        {"empty", L"", 1, 1},
        {"trailing comma", L"{\"a\": 1,\n}", 2, 1},
        {"single quotes", L"{'a': 1}", 1, 2},
        {"unquoted key", L"{a: 1}", 1, 2},
        {"leading zero", L"[01]", 1, 3},
        {"raw line break in a string", L"[\"a\nb\"]", 1, 4},
        {"bad escape", L"[\"\\x\"]", 1, 3},
        {"lone low surrogate escape", L"[\"\\udc00\"]", 1, 3},
        {"two values", L"1 2", 1, 3},
        {"unclosed comment", L"1 /* x", 1, 3},
        {"unclosed array", L"[1, 2", 1, 1},
        {"word", L"[tru]", 1, 2},
        {"missing colon", L"{\"a\" 1}", 1, 6},
    };
    for (const auto& c : cases) {
        try {
            const JsonDocument doc(c.text);
            ADD_FAILURE() << "accepted, case: " << c.name;
        } catch (const StructuredFailure& failure) {
            EXPECT_EQ(failure.fault, StructuredFault::NotWellFormed) << "case: " << c.name;
            const LineColumn at = LineColumnAt(c.text.data(), c.text.size(), failure.offset);
            EXPECT_EQ(at.line, c.line) << "case: " << c.name;
            EXPECT_EQ(at.column, c.column) << "case: " << c.name;
        }
    }
    std::wstring deep(100000, L'[');
    try {
        const JsonDocument doc(deep);
        ADD_FAILURE() << "accepted";
    } catch (const StructuredFailure& failure) {
        EXPECT_EQ(failure.fault, StructuredFault::TooDeep);
    }
}

TEST(JsonEdit, RefusesBadPointersAndValues) {
    const struct {
        const char* name;
        std::wstring pointer, value;
        bool jsonText;
        StructuredAction action;
        StructuredFault fault;
    } cases[] = {
        {"no slash", L"Kestrel", L"1", true, StructuredAction::Set, StructuredFault::InvalidPath},
        {"bad tilde", L"/a~2", L"1", true, StructuredAction::Set, StructuredFault::InvalidPath},
        {"not JSON text", L"/Kestrel/Port", L"80 80", true, StructuredAction::Set,
         StructuredFault::InvalidValue},
        {"empty JSON text", L"/Kestrel/Port", L"", true, StructuredAction::Set,
         StructuredFault::InvalidValue},
        {"root deleted", L"", L"", false, StructuredAction::Delete, StructuredFault::CannotEdit},
    };
    for (const auto& c : cases) {
        std::wstring text = kSettings;
        StructuredEdit edit;
        edit.path = c.pointer;
        edit.value = c.value;
        edit.jsonText = c.jsonText;
        edit.action = c.action;
        try {
            EditJson(text, edit);
            ADD_FAILURE() << "edited, case: " << c.name;
        } catch (const StructuredFailure& failure) {
            EXPECT_EQ(failure.fault, c.fault) << "case: " << c.name;
        }
        EXPECT_EQ(text, kSettings) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace morvane
