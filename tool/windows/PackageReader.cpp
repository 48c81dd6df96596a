#include "windows/PackageReader.h"

#include "actiondata/ActionDataSchema.h"
#include "installer/DatabaseView.h"
#include "installer/InstallerServices.h"
#include "installer/MsiHandle.h"
#include "lint/DllExports.h"
#include "lint/FormatReferences.h"
#include "model/FieldNumber.h"

namespace morvane::tool {
namespace {

const wchar_t* const kOrderByOrder[] = {RuleColumn::Order, nullptr};

// Custom action types whose Source names a property (51) or a directory (35)
// that the action sets.
constexpr std::int32_t kSetProperty = 51;
constexpr std::int32_t kSetDirectory = 35;
constexpr std::int32_t kBaseTypeBits = 0x3F;

const std::wstring& Field(const TableRow& row, const wchar_t* column) {
    return DatabaseView::FieldOf(row, column);
}

// The whole stream in the Data column of the Binary row `name`; empty when
// the row or its data cannot be read.
std::string BinaryData(MSIHANDLE database, const std::wstring& name) {
    MsiHandle view;
    if (MsiDatabaseOpenViewW(database, L"SELECT `Data` FROM `Binary` WHERE `Name` = ?",
                             view.Put()) != ERROR_SUCCESS) {
        return std::string();
    }
    const MsiHandle parameter(MsiCreateRecord(1));
    MsiRecordSetStringW(parameter.Get(), 1, name.c_str());
    if (MsiViewExecute(view.Get(), parameter.Get()) != ERROR_SUCCESS) return std::string();
    MsiHandle record;
    if (MsiViewFetch(view.Get(), record.Put()) != ERROR_SUCCESS) return std::string();
    std::string data;
    char chunk[65536];
    for (;;) {
        DWORD size = sizeof chunk;
        if (MsiRecordReadStream(record.Get(), 1, chunk, &size) != ERROR_SUCCESS) {
            return std::string();
        }
        if (size == 0) break;
        data.append(chunk, size);
    }
    MsiViewClose(view.Get());
    return data;
}

void ReadSets(DatabaseView& view, PackageFacts& facts) {
    view.Query(kSetTable);
    for (const TableRow& row : view.Rows()) {
        SetFacts set;
        set.key = Field(row, SetColumn::Key);
        set.component = Field(row, SetColumn::Component);
        set.fileName = Field(row, SetColumn::FileName);
        set.excludedFileName = Field(row, SetColumn::ExcludedFileName);
        set.directory = Field(row, SetColumn::Directory);
        set.options = FieldNumber(Field(row, SetColumn::Options));
        facts.sets.push_back(set);
    }
}

void ReadRules(DatabaseView& view, MSIHANDLE session, PackageFacts& facts) {
    view.Query(kRuleTable, kOrderByOrder);
    for (const TableRow& row : view.Rows()) {
        RuleFacts rule;
        rule.set = Field(row, RuleColumn::SetKey);
        rule.order = FieldNumber(Field(row, RuleColumn::Order));
        rule.findPattern = Field(row, RuleColumn::FindPattern);
        rule.replacePattern = Field(row, RuleColumn::ReplacePattern);
        rule.formattedFind = FormatText(session, rule.findPattern);
        rule.formattedReplace = FormatText(session, rule.replacePattern);
        rule.options = FieldNumber(Field(row, RuleColumn::Options));
        rule.fileEncoding = Field(row, RuleColumn::FileEncoding);
        facts.rules.push_back(rule);
    }
}

void ReadKeys(DatabaseView& view, const wchar_t* table, const wchar_t* column,
              std::set<std::wstring>& keys) {
    view.Query(table);
    for (const TableRow& row : view.Rows()) keys.insert(Field(row, column));
}

void ReadFolders(DatabaseView& view, PackageFacts& facts) {
    view.Query(L"Directory");
    for (const TableRow& row : view.Rows()) {
        facts.directoryParents[Field(row, L"Directory")] = Field(row, L"Directory_Parent");
    }
    for (const wchar_t* table : {L"Component", L"CreateFolder"}) {
        view.Query(table);
        for (const TableRow& row : view.Rows()) facts.madeFolders.insert(Field(row, L"Directory_"));
    }
}

void ReadActions(DatabaseView& view, PackageFacts& facts) {
    view.Query(L"CustomAction");
    for (const TableRow& row : view.Rows()) {
        ActionFacts action;
        action.type = FieldNumber(Field(row, L"Type"));
        action.source = Field(row, L"Source");
        action.target = Field(row, L"Target");
        const std::int32_t base = action.type & kBaseTypeBits;
        if (base == kSetProperty || base == kSetDirectory) {
            facts.propertiesSetAtInstall.insert(action.source);
        }
        facts.actions[Field(row, L"Action")] = action;
    }
    view.Query(L"InstallExecuteSequence");
    for (const TableRow& row : view.Rows()) {
        facts.executeSequence[Field(row, L"Action")] = FieldNumber(Field(row, L"Sequence"));
    }
    view.Query(L"AppSearch");
    for (const TableRow& row : view.Rows()) {
        facts.propertiesSetAtInstall.insert(Field(row, L"Property"));
    }
}

void ReadBinaries(DatabaseView& view, MSIHANDLE database, PackageFacts& facts) {
    view.Query(L"Binary");
    for (const TableRow& row : view.Rows()) facts.binaries[Field(row, L"Name")] = BinaryFacts();
    for (const auto& [name, action] : facts.actions) {
        if (name.rfind(L"QX_Morvane", 0) != 0) continue;
        const auto binary = facts.binaries.find(action.source);
        if (binary == facts.binaries.end() || binary->second.isDll) continue;
        const auto exports = DllExportNames(BinaryData(database, action.source));
        if (exports) {
            binary->second.isDll = true;
            binary->second.exports = *exports;
        }
    }
}

void ReadErrorNumbers(DatabaseView& view, PackageFacts& facts) {
    view.Query(L"Error");
    for (const TableRow& row : view.Rows()) {
        facts.errorNumbers.insert(FieldNumber(Field(row, L"Error")));
    }
}

void ReadOrigins(DatabaseView& view, PackageFacts& facts) {
    view.Query(kOriginTable);
    for (const TableRow& row : view.Rows()) {
        facts.origins[{Field(row, OriginColumn::Table), Field(row, OriginColumn::Row)}] =
            Field(row, OriginColumn::Origin);
    }
}

// The session's value of every property a pattern or a set refers to.
void ReadPropertyValues(MSIHANDLE session, PackageFacts& facts) {
    std::set<std::wstring> names;
    for (const SetFacts& set : facts.sets) names.insert(set.directory);
    for (const RuleFacts& rule : facts.rules) {
        for (const std::wstring* text : {&rule.findPattern, &rule.replacePattern}) {
            for (const FormatReference& reference : FindFormatReferences(*text)) {
                if (reference.kind == ReferenceKind::Property) names.insert(reference.name);
            }
        }
    }
    for (const std::wstring& name : names) {
        if (name.empty()) continue;
        const std::wstring value = GetProperty(session, name);
        if (!value.empty()) facts.propertyValues[name] = value;
    }
}

}  // namespace

PackageFacts ReadPackageFacts(MSIHANDLE session) {
    PackageFacts facts;
    const MsiHandle database(MsiGetActiveDatabase(session));
    DatabaseView view(session);
    ReadSets(view, facts);
    ReadRules(view, session, facts);
    ReadKeys(view, L"Component", L"Component", facts.components);
    ReadKeys(view, L"Directory", L"Directory", facts.directories);
    ReadFolders(view, facts);
    ReadActions(view, facts);
    ReadBinaries(view, database.Get(), facts);
    ReadErrorNumbers(view, facts);
    ReadKeys(view, L"Property", L"Property", facts.propertyTableNames);
    ReadOrigins(view, facts);
    ReadPropertyValues(session, facts);
    return facts;
}

std::map<std::wstring, std::wstring> SetsWithoutComponent(MSIHANDLE session) {
    PackageFacts facts;
    DatabaseView view(session);
    ReadSets(view, facts);
    ReadKeys(view, L"Component", L"Component", facts.components);
    std::map<std::wstring, std::wstring> never;
    for (const SetFacts& set : facts.sets) {
        if (facts.components.count(set.component) == 0) never[set.key] = set.component;
    }
    return never;
}

SecretMask HiddenPropertyMask(MSIHANDLE session) {
    SecretMask mask;
    for (const std::wstring& name :
         SecretMask::HiddenNames(GetProperty(session, L"MsiHiddenProperties"))) {
        mask.Hide(name, GetProperty(session, name));
    }
    return mask;
}

}  // namespace morvane::tool
