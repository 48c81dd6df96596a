// Every name of Morvane's authoring tables and of the properties it reads or
// sets, and the bits of the tables' Options columns, spelled here once. The
// table serializer, the install-time row filter, the loader, the immediate
// action and the author's tool (its package reader and lint) all use these.
#pragma once

#include <cstdint>

namespace morvane {

// The table of file sets, and its columns.
constexpr const wchar_t* kSetTable = L"QX_MorvaneSet";
struct SetColumn {
    static constexpr const wchar_t* Key = L"Key";
    static constexpr const wchar_t* Component = L"Component";
    static constexpr const wchar_t* FileName = L"FileName";
    static constexpr const wchar_t* ExcludedFileName = L"ExcludedFileName";
    // A directory property's name, resolved to its path when written.
    static constexpr const wchar_t* Directory = L"Directory";
    static constexpr const wchar_t* Options = L"Options";
};

// The table of update rules, and its columns.
constexpr const wchar_t* kRuleTable = L"QX_Morvane";
struct RuleColumn {
    // The Key of the rule's file set.
    static constexpr const wchar_t* SetKey = L"MorvaneSet";
    static constexpr const wchar_t* FindPattern = L"FindPattern";
    static constexpr const wchar_t* ReplacePattern = L"ReplacePattern";
    static constexpr const wchar_t* Options = L"Options";
    static constexpr const wchar_t* Order = L"Order";
    static constexpr const wchar_t* FileEncoding = L"FileEncoding";
};

// The authoring kit's table of where each row of the two tables was written:
// the rows file and its line ("rules.rows:12"), by the row's table and key
// (a set's Key; a rule's "MorvaneSet,Order"). Only lint reads it; a package
// without it (one made with the WiX fragment, say) names rows by their key.
constexpr const wchar_t* kOriginTable = L"QX_MorvaneOrigin";
struct OriginColumn {
    static constexpr const wchar_t* Table = L"Table";
    static constexpr const wchar_t* Row = L"Row";
    static constexpr const wchar_t* Origin = L"Origin";
};

// Bits of QX_MorvaneSet.Options (no other bit is read).
struct SetOption {
    // The install-time filter keeps the set when its component is installed.
    static constexpr std::int32_t ApplyOnInstall = 0x01;
    // The filter keeps the set when its component is removed.
    static constexpr std::int32_t ApplyOnUninstall = 0x02;
    // The masks are matched in the subdirectories too, down to 100 levels.
    static constexpr std::int32_t Recursive = 0x04;
    // Every entry of the set keeps its backup at commit.
    static constexpr std::int32_t KeepBackup = 0x08;
    // A failed file fails the update action instead of being restored.
    static constexpr std::int32_t StopOnError = 0x10;
    // Each file the set changed or created is given back when its component
    // is removed: its original, unless a user changed it since.
    static constexpr std::int32_t GiveBackOnUninstall = 0x200;
};

// Bits of QX_Morvane.Options (0x04 and the bits above 0x8000 are not read).
// 0x01 to 0x10 act only in a ReplaceRule, 0x20 to 0x80 only in a ContentRule;
// 0x200 to 0x2000 make a replace rule a path rule and say what it does.
struct RuleOption {
    // FindPattern is an ECMAScript regular expression, not plain text.
    static constexpr std::int32_t RegularExpression = 0x01;
    // Matching is case-sensitive.
    static constexpr std::int32_t MatchCase = 0x02;
    // The pattern is enclosed in "\b" before and after.
    static constexpr std::int32_t WholeWord = 0x08;
    // Only the first match in the text is replaced.
    static constexpr std::int32_t FirstOnly = 0x10;
    // A missing file is created with Text; in a set's first ContentRule it
    // also makes the set name one file instead of a mask.
    static constexpr std::int32_t CreateIfMissing = 0x20;
    // Text is appended to an existing file's text.
    static constexpr std::int32_t AppendText = 0x40;
    // Without AppendText, an existing file's whole text becomes Text.
    static constexpr std::int32_t ReplaceContent = 0x80;
    // A replace rule that matches in none of its set's files is an error
    // (RuleMatchedNothing), which fails the set with StopOnError.
    static constexpr std::int32_t MustMatch = 0x100;
    // FindPattern is an XML path and ReplacePattern the new value of what it
    // selects (an attribute, or an element's text); RegularExpression,
    // MatchCase and WholeWord mean nothing then.
    static constexpr std::int32_t XmlPath = 0x200;
    // FindPattern is a JSON Pointer and ReplacePattern the new value,
    // written as a JSON string.
    static constexpr std::int32_t JsonPath = 0x400;
    // With JsonPath: ReplacePattern is JSON text (a number, true, an
    // object...), checked before anything is written.
    static constexpr std::int32_t JsonText = 0x800;
    // With a path bit: what the path names is created where it is missing
    // (an attribute, a last child element, a member or an array item).
    static constexpr std::int32_t CreatePath = 0x1000;
    // With a path bit: what the path names is deleted.
    static constexpr std::int32_t DeletePath = 0x2000;
    // In a text rule: the values of the properties formatted into
    // ReplacePattern are escaped for XML ('&', '<', '>', both quotes).
    static constexpr std::int32_t EscapeXml = 0x4000;
    // In a text rule: the values of the properties formatted into
    // ReplacePattern are escaped for a JSON string ('"', '\', control
    // characters).
    static constexpr std::int32_t EscapeJson = 0x8000;
};

// Values of QX_Morvane.FileEncoding: the encoding of a file a content rule
// creates. Any other value (or none) creates the file as Utf8Bom.
struct FileEncodingValue {
    // The ANSI code page of the machine the file is created on.
    static constexpr std::int32_t Ansi = 0;
    // UTF-8 with a byte-order mark.
    static constexpr std::int32_t Utf8Bom = 1;
    // UTF-16 little-endian with a byte-order mark.
    static constexpr std::int32_t Utf16LeBom = 2;
};

// The bits that make a replace rule a path rule.
inline constexpr std::int32_t kPathRuleBits = RuleOption::XmlPath | RuleOption::JsonPath;

// The properties the immediate action writes into the action data, in the
// order it writes them.
struct PropertyName {
    static constexpr const wchar_t* ProductCode = L"ProductCode";
    static constexpr const wchar_t* RollbackDisabled = L"RollbackDisabled";
    // Test properties: every file set names this file, or lies in this
    // directory, instead of its own.
    static constexpr const wchar_t* TestFileName = L"QX_TEST_MORVANE_FILE_NAME";
    static constexpr const wchar_t* TestDirectory = L"QX_TEST_MORVANE_DIRECTORY";
    // Set by the immediate action, and written only when not empty: the Keys
    // of the sets whose files the run gives back (GiveBackOnUninstall, the
    // component removed), one per line.
    static constexpr const wchar_t* GiveBackSets = L"MorvaneGiveBackSets";
    // Written only when not empty: the installer's own property in the
    // removal of an older version that a major upgrade runs, the product code
    // of the version that replaces it.
    static constexpr const wchar_t* UpgradingProductCode = L"UPGRADINGPRODUCTCODE";
};

// The custom actions of a package that uses Morvane. The immediate one sets
// the property named after each deferred one to the action data and
// schedules it.
struct ActionName {
    static constexpr const wchar_t* Install = L"QX_MorvaneInstall";
    static constexpr const wchar_t* Rollback = L"QX_MorvaneRollback";
    static constexpr const wchar_t* Commit = L"QX_MorvaneCommit";
    static constexpr const wchar_t* Config = L"QX_MorvaneConfig";
};

}  // namespace morvane
