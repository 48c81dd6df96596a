// The kit's two forms say the same: the WiX fragment (authoring/wix) and the
// IDT files with add-morvane.sh (authoring/tables) define the same columns
// with the same types, nullability and keys, the same Binary row, actions,
// sequence number, progress text and Error texts. WiX does not run here, so
// this is what keeps an edit of one form from leaving the other behind. Both
// also agree with the engine: the columns it reads, the Error numbers it
// raises; and the tests' own package defines the tables as the kit does.
#include <gtest/gtest.h>

#include "actiondata/TableSerializer.h"
#include "errors/MessageNumbers.h"

#include <algorithm>
#include <set>

#include <fstream>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using morvane::TableDescriptor;

std::string ReadSourceFile(const std::string& relative) {
    std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << relative;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReadKitFile(const std::string& relative) {
    return ReadSourceFile("authoring/" + relative);
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        if (!part.empty() && part.back() == '\r') part.pop_back();
        parts.push_back(part);
    }
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// An IDT file: column names, types, key columns and the rows.
struct Idt {
    std::vector<std::string> columns;
    std::vector<std::string> types;
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> rows;
};

Idt ParseIdt(const std::string& table, const std::string& text) {
    std::vector<std::string> lines = Split(text, '\n');
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    Idt idt;
    if (lines.size() < 3) {
        ADD_FAILURE() << table << ".idt has no three header lines";
        return idt;
    }
    idt.columns = Split(lines[0], '\t');
    idt.types = Split(lines[1], '\t');
    const std::vector<std::string> third = Split(lines[2], '\t');
    EXPECT_EQ(third.at(0), table);
    idt.keys.assign(third.begin() + 1, third.end());
    for (std::size_t i = 3; i < lines.size(); ++i) idt.rows.push_back(Split(lines[i], '\t'));
    return idt;
}

Idt ReadIdt(const std::string& table) {
    return ParseIdt(table, ReadKitFile("tables/" + table + ".idt"));
}

using Attributes = std::map<std::string, std::string>;

std::string Unescaped(std::string text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : kEntities) {
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1)) {
            text.replace(at, std::char_traits<char>::length(entity), character);
        }
    }
    return text;
}

// The attributes of every element `name` in `xml`, in order. (A scan, not
// a parser: the fragment is written one attribute="value" after another.)
std::vector<Attributes> Elements(const std::string& xml, const std::string& name) {
    std::vector<Attributes> found;
    const std::string open = "<" + name;
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const std::size_t after = at + open.size();
        if (after >= xml.size() || !std::isspace(static_cast<unsigned char>(xml[after]))) continue;
        const std::string inside = xml.substr(after, xml.find('>', after) - after);
        Attributes attributes;
        for (std::size_t equals = inside.find("=\""); equals != std::string::npos;
             equals = inside.find("=\"", equals + 1)) {
            std::size_t begin = equals;
            while (begin > 0 && std::isalpha(static_cast<unsigned char>(inside[begin - 1])))
                --begin;
            const std::size_t close = inside.find('"', equals + 2);
            attributes[inside.substr(begin, equals - begin)] =
                Unescaped(inside.substr(equals + 2, close - equals - 2));
            equals = close;
        }
        found.push_back(attributes);
    }
    return found;
}

// The text between <CustomTable Id="table"> and its end.
std::string CustomTableOf(const std::string& xml, const std::string& table) {
    const std::string open = "<CustomTable Id=\"" + table + "\">";
    const std::size_t begin = xml.find(open);
    if (begin == std::string::npos) return std::string();
    return xml.substr(begin, xml.find("</CustomTable>", begin) - begin);
}

std::string Get(const Attributes& attributes, const std::string& name) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

// A WiX column as the IDT type it makes: s72, L0, i4, I2...
std::string IdtTypeOf(const Attributes& column) {
    const std::string type = Get(column, "Type");
    const bool nullable = Get(column, "Nullable") == "yes";
    char letter = '?';
    if (type == "int") letter = 'i';
    if (type == "string") letter = Get(column, "Localizable") == "yes" ? 'l' : 's';
    if (type == "binary") letter = 'v';
    if (nullable) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return letter + Get(column, "Width");
}

TEST(KitForms, CustomTablesHaveTheColumnsOfTheIdtFiles) {
    const std::string wxs = ReadKitFile("wix/Morvane.wxs");
    for (const char* table : {"QX_MorvaneSet", "QX_Morvane"}) {
        SCOPED_TRACE(table);
        const Idt idt = ReadIdt(table);
        const std::vector<Attributes> columns = Elements(CustomTableOf(wxs, table), "Column");
        ASSERT_EQ(columns.size(), idt.columns.size());
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(Get(columns[i], "Id"), idt.columns[i]);
            EXPECT_EQ(IdtTypeOf(columns[i]), idt.types.at(i)) << idt.columns[i];
            if (Get(columns[i], "PrimaryKey") == "yes") keys.push_back(Get(columns[i], "Id"));
        }
        EXPECT_EQ(keys, idt.keys);
    }
}

TEST(KitForms, BinaryActionsAndSequenceAreTheKits) {
    const std::string wxs = ReadKitFile("wix/Morvane.wxs");
    const Idt binary = ReadIdt("Binary");
    const std::vector<Attributes> binaries = Elements(wxs, "Binary");
    ASSERT_EQ(binaries.size(), 1u);
    ASSERT_EQ(binary.rows.size(), 1u);
    EXPECT_EQ(Get(binaries[0], "Id"), binary.rows[0].at(0));
    EXPECT_EQ(Get(binaries[0], "SourceFile"), binary.rows[0].at(1));

    // The type a CustomAction element makes: a DLL in the Binary table (1),
    // its scheduling, no impersonation (2048) and the hidden target (8192).
    const std::map<std::string, int> kExecute = {
        {"immediate", 0}, {"deferred", 1024}, {"rollback", 1024 + 256}, {"commit", 1024 + 512}};
    const Idt actions = ReadIdt("CustomAction");
    std::map<std::string, Attributes> byId;
    for (const Attributes& action : Elements(wxs, "CustomAction")) byId[Get(action, "Id")] = action;
    ASSERT_EQ(byId.size(), actions.rows.size());
    for (const std::vector<std::string>& row : actions.rows) {
        SCOPED_TRACE(row.at(0));
        ASSERT_EQ(byId.count(row.at(0)), 1u);
        const Attributes& action = byId[row.at(0)];
        ASSERT_EQ(kExecute.count(Get(action, "Execute")), 1u);
        const int type = 1 + kExecute.at(Get(action, "Execute")) +
                         (Get(action, "Impersonate") == "no" ? 2048 : 0) +
                         (Get(action, "HideTarget") == "yes" ? 8192 : 0);
        EXPECT_EQ(std::to_string(type), row.at(1));
        EXPECT_EQ(Get(action, "Return"), "check");
        EXPECT_EQ(Get(action, "BinaryRef"), row.at(2));
        EXPECT_EQ(Get(action, "DllEntry"), row.at(3));
    }

    // add-morvane.sh's default place of the immediate action.
    const std::string script = ReadKitFile("add-morvane.sh");
    const std::size_t assignment = script.find(" sequence=");
    ASSERT_NE(assignment, std::string::npos);
    const std::string sequence =
        script.substr(assignment + 10, script.find(' ', assignment + 10) - assignment - 10);
    const std::vector<Attributes> custom = Elements(wxs, "Custom");
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(Get(custom[0], "Action"), "QX_MorvaneInstall");
    EXPECT_EQ(Get(custom[0], "Sequence"), sequence);
}

TEST(KitForms, ErrorTextsAreTheKits) {
    const std::string wxs = ReadKitFile("wix/Morvane.wxs");
    std::map<std::string, std::string> messages;
    for (const Attributes& error : Elements(wxs, "Error")) {
        messages[Get(error, "Id")] = Get(error, "Message");
    }
    const Idt errors = ReadIdt("Error");
    EXPECT_EQ(messages.size(), errors.rows.size());
    for (const std::vector<std::string>& row : errors.rows) {
        EXPECT_EQ(messages[row.at(0)], row.at(1)) << row.at(0);
    }
}

TEST(KitForms, ProgressTextIsTheKits) {
    const std::string wxs = ReadKitFile("wix/Morvane.wxs");
    const std::vector<Attributes> texts = Elements(wxs, "ProgressText");
    const Idt actionText = ReadIdt("ActionText");
    ASSERT_EQ(texts.size(), actionText.rows.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(Get(texts[i], "Action"), actionText.rows[i].at(0));
        EXPECT_EQ(Get(texts[i], "Message"), actionText.rows[i].at(1));
        EXPECT_EQ(Get(texts[i], "Template"), actionText.rows[i].at(2));
    }
}

// Every column the engine reads of the two tables (by the serializer's
// descriptors, the schema's names) is a column of the kit's definition, and
// the other way round; the tests' package defines the tables as the kit does.
TEST(KitForms, TableDefinitionsAreTheEnginesAndTheTestPackages) {
    for (const TableDescriptor* table = morvane::TableDescriptors; table->name != nullptr;
         ++table) {
        const std::string name(table->name, table->name + std::wcslen(table->name));
        SCOPED_TRACE(name);
        const Idt kit = ReadIdt(name);
        std::set<std::string> engine;
        for (const morvane::ColumnDescriptor* column = table->columns; column->name != nullptr;
             ++column) {
            engine.insert(std::string(column->name, column->name + std::wcslen(column->name)));
        }
        EXPECT_EQ(std::set<std::string>(kit.columns.begin(), kit.columns.end()), engine);
        const Idt tests = ParseIdt(name, ReadSourceFile("tests/actions/package/" + name + ".idt"));
        EXPECT_EQ(tests.columns, kit.columns);
        EXPECT_EQ(tests.types, kit.types);
        EXPECT_EQ(tests.keys, kit.keys);
    }
}

// The kit's Error rows are the engine's one list of numbers, and that list
// holds every number MessageNumbers.h defines.
TEST(KitForms, ErrorRowsAreEveryNumberTheEngineRaises) {
    std::set<std::string> listed;
    for (const std::int32_t number : morvane::kAllMessageNumbers) {
        listed.insert(std::to_string(number));
    }
    const std::string header = ReadSourceFile("src/errors/MessageNumbers.h");
    // Each "static constexpr std::int32_t Name = 4112;" of the header.
    const std::string lead = "static constexpr std::int32_t ";
    std::set<std::string> defines;
    for (std::size_t at = header.find(lead); at != std::string::npos;
         at = header.find(lead, at + 1)) {
        const std::size_t equals = header.find(" = ", at);
        const std::size_t end = header.find(';', equals);
        if (equals == std::string::npos || end == std::string::npos) break;
        defines.insert(header.substr(equals + 3, end - equals - 3));
    }
    EXPECT_EQ(defines, listed) << "kAllMessageNumbers and the numbers defined differ";
    // The kit also carries the header row put before every error message.
    listed.insert(std::to_string(morvane::kErrorHeaderRow));
    std::set<std::string> rows;
    for (const std::vector<std::string>& row : ReadIdt("Error").rows) rows.insert(row.at(0));
    EXPECT_EQ(rows, listed) << "tables/Error.idt and the engine's numbers differ";
    std::set<std::string> fragment;
    for (const Attributes& error : Elements(ReadKitFile("wix/Morvane.wxs"), "Error")) {
        fragment.insert(Get(error, "Id"));
    }
    EXPECT_EQ(fragment, listed) << "the WiX fragment's Error rows and the engine's numbers differ";
}

}  // namespace
