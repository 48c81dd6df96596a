// The XML path language and the edits: which values a path selects, and
// that an edit changes those units alone, escaped for where they go, with
// created and deleted pieces laid out as their neighbours are.
#include "structured/StructuredFailure.h"
#include "structured/XmlEdit.h"
#include "structured/XmlPath.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

const std::wstring kConfig =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    L"<configuration>\r\n"
    L"  <appSettings>\r\n"
    L"    <add key=\"Server\" value=\"old\" />\r\n"
    L"    <add value='5' key='Port'/>\r\n"
    L"    <add\r\n"
    L"        key=\"Name\"\r\n"
    L"        value=\"A &amp; B\" />\r\n"
    L"  </appSettings>\r\n"
    L"  <runtime>\r\n"
    L"    <assemblyBinding xmlns=\"urn:schemas-microsoft-com:asm.v1\">\r\n"
    L"      <dependentAssembly><bindingRedirect oldVersion=\"0-1\" "
    L"newVersion=\"1\"/></dependentAssembly>\r\n"
    L"    </assemblyBinding>\r\n"
    L"  </runtime>\r\n"
    L"  <note>keep &lt;this&gt;</note>\r\n"
    L"  <empty/>\r\n"
    L"</configuration>\r\n";

std::wstring Edited(std::wstring text, const std::wstring& path, StructuredAction action,
                    const std::wstring& value, std::size_t* count = nullptr,
                    bool firstOnly = false) {
    StructuredEdit edit;
    edit.path = path;
    edit.value = value;
    edit.action = action;
    edit.firstOnly = firstOnly;
    const std::size_t n = EditXml(text, edit);
    if (count != nullptr) *count = n;
    return text;
}

// `text` with `from` (which must occur once) replaced by `to`.
std::wstring With(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::wstring::npos) << "fixture lacks the text to change";
    EXPECT_EQ(text.find(from, at + 1), std::wstring::npos) << "fixture text occurs twice";
    std::wstring result = text;
    return result.replace(at, from.size(), to);
}

TEST(XmlPath, SelectsWhatThePathNames) {
    const struct {
        const char* name;
        std::wstring path;
        std::size_t matches;
    } cases[] = {
        {"absolute child steps", L"/configuration/appSettings/add", 3},
        {"attribute predicate", L"/configuration/appSettings/add[@key='Port']", 1},
        {"double quotes, spaces", L"/configuration/appSettings/add[ @key = \"Port\" ]", 1},
        {"predicates joined by and", L"//add[@key='Server' and @value='old']", 1},
        {"and that fails", L"//add[@key='Server' and @value='5']", 0},
        {"value compared decoded", L"//add[@value='A & B']", 1},
        {"has attribute", L"//*[@newVersion]", 1},
        {"position", L"/configuration/appSettings/add[2]", 1},
        {"position after a filter", L"//add[@value][3]", 1},
        {"position past the end", L"//add[4]", 0},
        {"star", L"/configuration/*", 4},
        {"descendant", L"//bindingRedirect", 1},
        {"local name in a default namespace", L"//assemblyBinding/dependentAssembly", 1},
        {"exact namespace", L"//{urn:schemas-microsoft-com:asm.v1}dependentAssembly", 1},
        {"other namespace", L"//{urn:other}dependentAssembly", 0},
        {"no namespace asked exactly", L"/{}configuration/{}runtime", 1},
        {"text predicate, decoded", L"//note[text()='keep <this>']", 1},
        {"root must be first", L"/appSettings", 0},
    };
    const XmlDocument doc(kConfig);
    for (const auto& c : cases) {
        EXPECT_EQ(SelectElements(doc, ParseXmlPath(c.path)).size(), c.matches)
            << "case: " << c.name;
    }
}

TEST(XmlPath, RefusesWhatItDoesNotUnderstand) {
    const wchar_t* refused[] = {
        L"",
        L"configuration",
        L"/",
        L"/a/",
        L"/a[@b='c'",
        L"/a[@b=c]",
        L"/a[0]",
        L"/a[@b or @c]",
        L"/a[@b andc]",
        L"/p:a",
        L"/a/@p:b",
        L"/a/text()",
        L"/a/@b/c",
        L"//@b",
        L"/a[last()]",
        L"/a[position()=1]",
        L"/a|/b",
        L"/a/..",
        L"/a[@b='c'][",
        L"/{urn:x/a",
        L"/a\xD800"
        L"b",  // half of a surrogate pair in a name
        L"/a/@b\xDC00",
    };
    for (const wchar_t* path : refused) {
        try {
            ParseXmlPath(path);
            ADD_FAILURE() << "accepted: " << testing::PrintToString(std::wstring(path));
        } catch (const StructuredFailure& failure) {
            EXPECT_EQ(failure.fault, StructuredFault::InvalidPath);
        }
    }
}

TEST(XmlEdit, ChangesTheValueAloneEscapedForWhereItGoes) {
    const struct {
        const char* name;
        std::wstring path;
        StructuredAction action;
        std::wstring value;
        std::wstring from, to;  // the one change expected in kConfig
        std::size_t count;
    } cases[] = {
        {"attribute in double quotes", L"//add[@key='Server']/@value", StructuredAction::Set,
         L"M\u00fcller & S\u00f6hne \"1\" <x>", L"value=\"old\"",
         L"value=\"M\u00fcller &amp; S\u00f6hne &quot;1&quot; &lt;x&gt;\"", 1},
        {"attribute in single quotes", L"//add[@key='Port']/@value", StructuredAction::Set, L"it's",
         L"value='5'", L"value='it&apos;s'", 1},
        {"line breaks and tabs kept as references", L"//add[@key='Port']/@value",
         StructuredAction::Set, L"a\r\nb\tc", L"value='5'", L"value='a&#13;&#10;b&#9;c'", 1},
        {"text of an element", L"/configuration/note", StructuredAction::Set, L"a&b<c>",
         L"keep &lt;this&gt;", L"a&amp;b&lt;c&gt;", 1},
        {"text of an empty element", L"//empty", StructuredAction::Set, L"v", L"<empty/>",
         L"<empty>v</empty>", 1},
        {"under a default namespace", L"//dependentAssembly/bindingRedirect/@newVersion",
         StructuredAction::Set, L"2.0", L"newVersion=\"1\"", L"newVersion=\"2.0\"", 1},
        {"attribute created after the last", L"//add[@key='Port']/@extra", StructuredAction::Create,
         L"x", L"key='Port'/>", L"key='Port' extra='x'/>", 1},
        {"attribute created on its own line", L"//add[@key='Name']/@extra",
         StructuredAction::Create, L"x", L"value=\"A &amp; B\" />",
         L"value=\"A &amp; B\"\r\n        extra=\"x\" />", 1},
        {"create of what exists sets it", L"//add[@key='Server']/@value", StructuredAction::Create,
         L"new", L"value=\"old\"", L"value=\"new\"", 1},
        {"element created as the last child",
         L"/configuration/appSettings/add[@key='Added']/@value", StructuredAction::Create, L"1 & 2",
         L"value=\"A &amp; B\" />\r\n",
         L"value=\"A &amp; B\" />\r\n    <add key=\"Added\" value=\"1 &amp; 2\" />\r\n", 1},
        {"element with text created", L"/configuration/runtime/gc[@mode='x']",
         StructuredAction::Create, L"on", L"</assemblyBinding>\r\n",
         L"</assemblyBinding>\r\n    <gc mode=\"x\">on</gc>\r\n", 1},
        {"element created in an empty element", L"//empty/item", StructuredAction::Create, L"v",
         L"<empty/>", L"<empty>\r\n    <item>v</item>\r\n  </empty>", 1},
        {"attribute deleted", L"//add[@key='Port']/@value", StructuredAction::Delete, L"",
         L"<add value='5' key='Port'/>", L"<add key='Port'/>", 1},
        {"element deleted with the whitespace before it", L"//add[@key='Port']",
         StructuredAction::Delete, L"", L"\r\n    <add value='5' key='Port'/>", L"", 1},
        {"first only", L"//add/@value", StructuredAction::Set, L"z", L"value=\"old\"",
         L"value=\"z\"", 1},
    };
    for (const auto& c : cases) {
        std::size_t count = 0;
        const bool firstOnly = std::string(c.name) == "first only";
        EXPECT_EQ(Edited(kConfig, c.path, c.action, c.value, &count, firstOnly),
                  With(kConfig, c.from, c.to))
            << "case: " << c.name;
        EXPECT_EQ(count, c.count) << "case: " << c.name;
    }
}

TEST(XmlEdit, EveryMatchWithoutFirstOnlyAndNothingWhenNothingMatches) {
    std::size_t count = 0;
    const std::wstring all = Edited(kConfig, L"//add/@value", StructuredAction::Set, L"z", &count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(
        all, With(With(With(kConfig, L"value=\"old\"", L"value=\"z\""), L"value='5'", L"value='z'"),
                  L"value=\"A &amp; B\"", L"value=\"z\""));
    for (const StructuredAction action : {StructuredAction::Set, StructuredAction::Delete}) {
        EXPECT_EQ(Edited(kConfig, L"//add[@key='None']/@value", action, L"z", &count), kConfig);
        EXPECT_EQ(count, 0u);
    }
    // Create with no parent to create in creates nothing either.
    EXPECT_EQ(
        Edited(kConfig, L"/configuration/none/add/@value", StructuredAction::Create, L"z", &count),
        kConfig);
    EXPECT_EQ(count, 0u);
}

TEST(XmlEdit, CreatesInParentsLaidOutInOtherWays) {
    const struct {
        const char* name;
        std::wstring before, path, after;
    } cases[] = {
        {"siblings on one line", L"<r><a/> <a/></r>", L"/r/b", L"<r><a/> <a/> <b>v</b></r>"},
        {"empty parent, no line breaks", L"<r></r>", L"/r/b/@x", L"<r><b x=\"v\"/></r>"},
        {"empty-tag parent, LF", L"<r>\n\t<p/>\n</r>", L"/r/p/b/@x",
         L"<r>\n\t<p>\n\t\t<b x=\"v\"/>\n\t</p>\n</r>"},
        {"blank parent keeps its closing line", L"<r>\n  <p>\n  </p>\n</r>", L"/r/p/b",
         L"<r>\n  <p>\n    <b>v</b>\n  </p>\n</r>"},
        {"namespace the parent lacks", L"<r><a/></r>", L"/r/{urn:x}b",
         L"<r><a/><b xmlns=\"urn:x\">v</b></r>"},
        {"namespace the parent has", L"<r xmlns='urn:x'><a/></r>", L"/r/{urn:x}b",
         L"<r xmlns='urn:x'><a/><b>v</b></r>"},
        {"deleted only child", L"<r>\n  <a/>\n</r>", L"/r/a", L"<r>\n</r>"},
        {"nested deletes do not overlap", L"<r><a><a/></a></r>", L"//a", L"<r></r>"},
        {"text of a single CDATA stays CDATA", L"<r><![CDATA[old]]></r>", L"/r",
         L"<r><![CDATA[v]]></r>"},
    };
    for (const auto& c : cases) {
        const StructuredAction action =
            std::string(c.name).find("deleted") != std::string::npos ||
                    std::string(c.name).find("deletes") != std::string::npos
                ? StructuredAction::Delete
                : StructuredAction::Create;
        EXPECT_EQ(Edited(c.before, c.path, action, L"v"), c.after) << "case: " << c.name;
    }
}

TEST(XmlEdit, RefusesWhatCannotTakeTheEditAndLeavesTheText) {
    const struct {
        const char* name;
        std::wstring text, path;
        StructuredAction action;
        std::wstring value;
        StructuredFault fault;
    } cases[] = {
        {"text of an element with children", kConfig, L"/configuration/appSettings",
         StructuredAction::Set, L"v", StructuredFault::CannotEdit},
        {"root deleted", kConfig, L"/configuration", StructuredAction::Delete, L"",
         StructuredFault::CannotEdit},
        {"created by a star", kConfig, L"/configuration/*[@x='1']/@y", StructuredAction::Create,
         L"v", StructuredFault::CannotEdit},
        {"created at a position", kConfig, L"/configuration/appSettings/x[2]",
         StructuredAction::Create, L"v", StructuredFault::CannotEdit},
        {"control character in the value", kConfig, L"//add/@value", StructuredAction::Set,
         L"a\x01", StructuredFault::InvalidValue},
        {"not well-formed", L"<a>&</a>", L"/a", StructuredAction::Set, L"v",
         StructuredFault::NotWellFormed},
        {"path", kConfig, L"configuration", StructuredAction::Set, L"v",
         StructuredFault::InvalidPath},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        StructuredEdit edit;
        edit.path = c.path;
        edit.action = c.action;
        edit.value = c.value;
        try {
            EditXml(text, edit);
            ADD_FAILURE() << "edited, case: " << c.name;
        } catch (const StructuredFailure& failure) {
            EXPECT_EQ(failure.fault, c.fault) << "case: " << c.name;
        }
        EXPECT_EQ(text, c.text) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace morvane
