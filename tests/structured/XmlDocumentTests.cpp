// The XML tokenizer: what it accepts and where it puts each piece, what it
// refuses and where it says the fault is.
#include "structured/StructuredFailure.h"
#include "structured/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

std::wstring KindsOf(const XmlDocument& doc) {
    static const wchar_t* kNames[] = {L"decl",  L"pi",  L"comment", L"doctype", L"start",
                                      L"empty", L"end", L"text",    L"cdata"};
    std::wstring kinds;
    for (const XmlPiece& piece : doc.Pieces()) {
        if (!kinds.empty()) kinds += L' ';
        kinds += kNames[static_cast<int>(piece.kind)];
    }
    return kinds;
}

TEST(XmlDocument, PiecesCoverTheTextInOrder) {
    const struct {
        const char* name;
        std::wstring text;
        std::wstring kinds;
    } cases[] = {
        {"declaration, comment, root", L"<?xml version=\"1.0\"?>\r\n<!-- c --><a/>",
         L"decl text comment empty"},
        {"doctype with a subset of elements", L"<!DOCTYPE a [<!ELEMENT a ANY>]><a>x</a>\n",
         L"doctype start text end text"},
        {"cdata, pi, references", L"<a><![CDATA[<&>]]><?p d?>&amp;&#x41;</a>",
         L"start cdata pi text end"},
        {"byte-order mark", L"\xFEFF<a b='1'\n c=\"2\" ></a>", L"start end"},
    };
    for (const auto& c : cases) {
        const XmlDocument doc(c.text);
        EXPECT_EQ(KindsOf(doc), c.kinds) << "case: " << c.name;
        std::size_t at = c.text[0] == 0xFEFF ? 1 : 0;
        for (const XmlPiece& piece : doc.Pieces()) {
            EXPECT_EQ(piece.start, at) << "case: " << c.name;
            at = piece.end;
        }
        EXPECT_EQ(at, c.text.size()) << "case: " << c.name;
    }
}

TEST(XmlDocument, RecordsValuesNamesAndNamespaces) {
    const std::wstring text =
        L"<r xmlns='urn:d' xmlns:p=\"urn:p\"><p:e a='x&amp;y' "
        L"p:b=\"&#10;2\r\n3\"/><e>t&lt;<![CDATA[u]]></e></r>";
    const XmlDocument doc(text);
    ASSERT_EQ(doc.Elements().size(), 3u);
    const XmlElement& r = doc.Elements()[0];
    const XmlElement& pe = doc.Elements()[1];
    const XmlElement& e = doc.Elements()[2];
    EXPECT_EQ(doc.Namespaces()[r.ns], L"urn:d");
    EXPECT_EQ(doc.Namespaces()[pe.ns], L"urn:p");
    EXPECT_TRUE(doc.LocalNameIs(pe, L"e"));
    EXPECT_EQ(doc.QualifiedName(pe), L"p:e");
    EXPECT_EQ(doc.Namespaces()[e.ns], L"urn:d");
    EXPECT_EQ(e.parent, 0u);
    EXPECT_EQ(r.firstChild, 1u);
    EXPECT_EQ(pe.nextSibling, 2u);
    ASSERT_EQ(pe.attributeCount, 2u);
    const XmlAttribute& a = doc.Attributes()[pe.firstAttribute];
    const XmlAttribute& b = doc.Attributes()[pe.firstAttribute + 1];
    EXPECT_EQ(a.quote, L'\'');
    EXPECT_EQ(text.substr(a.valueStart, a.valueEnd - a.valueStart), L"x&amp;y");
    EXPECT_EQ(doc.Value(a), L"x&y");
    EXPECT_EQ(doc.Namespaces()[a.ns], L"");  // unprefixed attributes are in no namespace
    EXPECT_EQ(doc.Namespaces()[b.ns], L"urn:p");
    EXPECT_EQ(doc.Value(b), L"\n2 3");
    EXPECT_TRUE(doc.HoldsTextOnly(e));
    EXPECT_EQ(doc.TextOf(e), L"t<u");
    EXPECT_FALSE(doc.HoldsTextOnly(r));
}

TEST(XmlDocument, RefusesWithWhereAndWhy) {
    const struct {
        const char* name;
        std::wstring text;
        StructuredFault fault;
        std::size_t line, column;
    } cases[] = {
        {"empty", L"", StructuredFault::NotWellFormed, 1, 1},
        {"unclosed", L"<a>\n<b>", StructuredFault::NotWellFormed, 2, 1},
        {"mismatched end", L"<a></b>", StructuredFault::NotWellFormed, 1, 4},
        {"raw ampersand", L"<a>M\u00fcller & S\u00f6hne</a>", StructuredFault::NotWellFormed, 1,
         11},
        {"ampersand in a value", L"<r>\n <add value=\"A & B\"/></r>",
         StructuredFault::NotWellFormed, 2, 16},
        {"lt in a value", L"<a b='<'/>", StructuredFault::NotWellFormed, 1, 7},
        {"undeclared entity", L"<a>&nbsp;</a>", StructuredFault::NotWellFormed, 1, 4},
        {"bad character reference", L"<a>&#0;</a>", StructuredFault::NotWellFormed, 1, 4},
        {"two roots", L"<a/><b/>", StructuredFault::NotWellFormed, 1, 5},
        {"text after the root", L"<a/>x", StructuredFault::NotWellFormed, 1, 5},
        {"duplicate attribute", L"<a b='1' b='2'/>", StructuredFault::NotWellFormed, 1, 10},
        {"unquoted value", L"<a b=1/>", StructuredFault::NotWellFormed, 1, 6},
        {"double hyphen in a comment", L"<a><!-- a -- b --></a>", StructuredFault::NotWellFormed, 1,
         11},
        {"late declaration", L"<a/><?xml version='1.0'?>", StructuredFault::NotWellFormed, 1, 5},
        {"control character", L"<a>\x01</a>", StructuredFault::NotWellFormed, 1, 4},
        {"lone surrogate", L"<a>\xD800</a>", StructuredFault::NotWellFormed, 1, 4},
        {"cdata end in text", L"<a>]]></a>", StructuredFault::NotWellFormed, 1, 4},
        {"entity declared", L"<!DOCTYPE a [\r\n<!ENTITY e 'x'>]><a>&e;</a>",
         StructuredFault::DeclaresEntities, 2, 1},
        {"parameter entity", L"<!DOCTYPE a [%p;]><a/>", StructuredFault::DeclaresEntities, 1, 14},
    };
    for (const auto& c : cases) {
        try {
            const XmlDocument doc(c.text);
            ADD_FAILURE() << "accepted, case: " << c.name;
        } catch (const StructuredFailure& failure) {
            EXPECT_EQ(failure.fault, c.fault) << "case: " << c.name;
            const LineColumn at = LineColumnAt(c.text.data(), c.text.size(), failure.offset);
            EXPECT_EQ(at.line, c.line) << "case: " << c.name;
            EXPECT_EQ(at.column, c.column) << "case: " << c.name;
        }
    }
}

TEST(XmlDocument, RefusesNestingPastTheLimitWithoutRecursing) {
    std::wstring ok;
    for (std::size_t i = 0; i < kMaxStructuredDepth; ++i) ok += L"<a>";
    for (std::size_t i = 0; i < kMaxStructuredDepth; ++i) ok += L"</a>";
    EXPECT_EQ(XmlDocument(ok).Elements().size(), kMaxStructuredDepth);
    std::wstring tooDeep;
    for (int i = 0; i < 100000; ++i) tooDeep += L"<a>";
    try {
        const XmlDocument doc(tooDeep);
        ADD_FAILURE() << "accepted";
    } catch (const StructuredFailure& failure) {
        EXPECT_EQ(failure.fault, StructuredFault::TooDeep);
        EXPECT_EQ(failure.offset, 3 * kMaxStructuredDepth);
    }
}

}  // namespace
}  // namespace morvane
