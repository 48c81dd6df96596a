// The checks of lint: a package without faults gives no finding, and each
// fault put into it gives exactly its own findings.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "errors/MessageNumbers.h"
#include "lint/Finding.h"
#include "lint/LintRules.h"

namespace morvane::tool {
namespace {

// A small package as an author would write it: one set of settings.ini, a
// literal rule with a property and a regular expression with a group.
PackageFacts GoodPackage() {
    PackageFacts p;
    p.sets.push_back({L"Settings", L"Core", L"settings.ini", L"", L"INSTALLDIR", 1});
    p.rules.push_back(
        {L"Settings", 1, L"%INSTALLDIR%", L"[INSTALLDIR]", L"%INSTALLDIR%", L"C:\\App\\", 0, L""});
    p.rules.push_back({L"Settings", 2, L"Port=(\\d+)", L"Port=[PORT] was=$1", L"Port=(\\d+)",
                       L"Port=8080 was=$1", 1, L""});
    p.components = {L"Core"};
    p.directories = {L"TARGETDIR", L"INSTALLDIR"};
    p.actions[L"QX_MorvaneInstall"] = {1, L"QX_MorvaneDll", L"OnMorvaneInstall"};
    p.actions[L"QX_MorvaneConfig"] = {11265, L"QX_MorvaneDll", L"OnMorvaneConfig"};
    p.actions[L"QX_MorvaneRollback"] = {11521, L"QX_MorvaneDll", L"OnMorvaneRollback"};
    p.actions[L"QX_MorvaneCommit"] = {11777, L"QX_MorvaneDll", L"OnMorvaneCommit"};
    p.executeSequence = {
        {L"InstallFiles", 4000}, {L"QX_MorvaneInstall", 4001}, {L"InstallFinalize", 6600}};
    p.binaries[L"QX_MorvaneDll"] = {true,
                                    {"OnMorvaneCommit", "OnMorvaneConfig", "OnMorvaneInstall",
                                     "OnMorvaneRollback", "TestMorvaneDataReader"}};
    p.errorNumbers.insert(std::begin(morvane::kAllMessageNumbers),
                          std::end(morvane::kAllMessageNumbers));
    p.errorNumbers.insert(morvane::kErrorHeaderRow);
    p.propertyValues = {{L"INSTALLDIR", L"C:\\App\\"}, {L"PORT", L"8080"}};
    return p;
}

std::vector<std::wstring> Codes(const std::vector<Finding>& findings) {
    std::vector<std::wstring> codes;
    for (const Finding& f : findings) codes.push_back(f.kind.code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::string Shown(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings) {
        for (const wchar_t c : FormatFinding(L"p.msi", f, false)) text += static_cast<char>(c);
        text += "\n";
    }
    return text;
}

RuleFacts& Rule(PackageFacts& p, std::size_t i) { return p.rules.at(i); }

// A content rule in a set of its own.
void AddContentSet(PackageFacts& p, const std::wstring& fileName, std::int32_t setOptions,
                   std::int32_t ruleOptions, const std::wstring& encoding = L"") {
    p.sets.push_back({L"New", L"Core", fileName, L"", L"INSTALLDIR", setOptions});
    p.rules.push_back({L"New", 1, L"text", L"", L"text", L"", ruleOptions, encoding});
}

// The folders of a package made by wixl: INSTALLDIR in Program Files, and
// CONFDIR below it.
void AddFolders(PackageFacts& p) {
    p.directoryParents = {{L"TARGETDIR", L""},
                          {L"ProgramFilesFolder", L"TARGETDIR"},
                          {L"INSTALLDIR", L"ProgramFilesFolder"},
                          {L"CONFDIR", L"INSTALLDIR"}};
    p.directories = {L"TARGETDIR", L"ProgramFilesFolder", L"INSTALLDIR", L"CONFDIR"};
}

TEST(LintRules, GoodPackageHasNoFinding) {
    const auto findings = CheckPackage(GoodPackage());
    EXPECT_TRUE(findings.empty()) << Shown(findings);
}

struct FaultCase {
    const char* name;
    std::function<void(PackageFacts&)> fault;
    std::vector<std::wstring> codes;  // sorted
};

TEST(LintRules, EachFaultGivesItsFindings) {
    const FaultCase cases[] = {
        // --- errors
        {"regex does not compile",
         [](PackageFacts& p) { Rule(p, 1).formattedFind = L"Port=(\\d+"; },
         {L"M201"}},
        {"empty FindPattern",
         [](PackageFacts& p) { Rule(p, 0).findPattern = Rule(p, 0).formattedFind = L""; },
         {L"M202"}},
        {"FindPattern empty after formatting of an unset property",
         [](PackageFacts& p) {
             Rule(p, 0).findPattern = L"[OLD_NAME]";
             Rule(p, 0).formattedFind = L"";
         },
         {L"M202", L"M314"}},
        {"mask in the name of a created file",
         [](PackageFacts& p) { AddContentSet(p, L"new*.txt", 1, 32); },
         {L"M203"}},
        {"forbidden character in the name of a created file",
         [](PackageFacts& p) { AddContentSet(p, L"a|b.txt", 1, 32); },
         {L"M203"}},
        {"rule of a set that does not exist",
         [](PackageFacts& p) { Rule(p, 1).set = L"Setings"; },
         {L"M204"}},
        {"component not in the Component table",
         [](PackageFacts& p) { p.sets[0].component = L"Kore"; },
         {L"M205"}},
        {"custom action missing",
         [](PackageFacts& p) { p.actions.erase(L"QX_MorvaneCommit"); },
         {L"M206"}},
        {"custom action of the wrong type",
         [](PackageFacts& p) { p.actions[L"QX_MorvaneConfig"].type = 1025; },
         {L"M207"}},
        {"immediate action of a deferred type",
         [](PackageFacts& p) { p.actions[L"QX_MorvaneInstall"].type = 3073; },
         {L"M207"}},
        {"wrong entry point",
         [](PackageFacts& p) { p.actions[L"QX_MorvaneRollback"].target = L"OnMorvaneCommit"; },
         {L"M208"}},
        {"install action not sequenced",
         [](PackageFacts& p) { p.executeSequence.erase(L"QX_MorvaneInstall"); },
         {L"M209"}},
        {"install action before InstallFiles",
         [](PackageFacts& p) { p.executeSequence[L"QX_MorvaneInstall"] = 3999; },
         {L"M210"}},
        {"install action after InstallFinalize",
         [](PackageFacts& p) { p.executeSequence[L"QX_MorvaneInstall"] = 6601; },
         {L"M210"}},
        {"no InstallFiles at all",
         [](PackageFacts& p) { p.executeSequence.erase(L"InstallFiles"); },
         {L"M210"}},
        {"Binary row missing",
         [](PackageFacts& p) { p.actions[L"QX_MorvaneCommit"].source = L"OtherDll"; },
         {L"M211"}},
        {"DLL without one export",
         [](PackageFacts& p) {
             auto& exports = p.binaries[L"QX_MorvaneDll"].exports;
             exports.erase(std::find(exports.begin(), exports.end(), "TestMorvaneDataReader"));
         },
         {L"M212"}},
        {"Binary data that is no DLL",
         [](PackageFacts& p) { p.binaries[L"QX_MorvaneDll"] = BinaryFacts(); },
         {L"M212"}},
        {"directory that is not an absolute path",
         [](PackageFacts& p) {
             p.sets[0].directory = L"CONFIG_SUBDIR";
             p.propertyValues[L"CONFIG_SUBDIR"] = L"conf\\";
         },
         {L"M213"}},
        {"a separator of the action data in a formatted pattern",
         [](PackageFacts& p) {
             Rule(p, 0).formattedReplace = std::wstring(L"a") + wchar_t(2) + L"b";
         },
         {L"M214"}},
        {"a NUL that [~] formats to",
         [](PackageFacts& p) {
             Rule(p, 0).replacePattern = L"a[~]b";
             Rule(p, 0).formattedReplace = std::wstring(L"a") + wchar_t(0) + L"b";
         },
         {L"M214", L"M230"}},
        // An installer that cuts the formatted text at the NUL leaves none.
        {"[~] in a find pattern, cut where it formats to a NUL",
         [](PackageFacts& p) {
             Rule(p, 0).findPattern = L"be[~]fore";
             Rule(p, 0).formattedFind = L"be";
         },
         {L"M230"}},
        {"a separator in a set's file name",
         [](PackageFacts& p) { p.sets[0].fileName = std::wstring(L"a") + wchar_t(1) + L".ini"; },
         {L"M214"}},
        // --- warnings
        {"a created file's text ending in an escaped line break",
         [](PackageFacts& p) {
             AddContentSet(p, L"new.txt", 1, 32);
             p.rules.back().findPattern = L"made by us\\n";
         },
         {L"M351"}},
        {"a created file's text holding an escaped CR LF",
         [](PackageFacts& p) {
             AddContentSet(p, L"new.txt", 1, 32);
             p.rules.back().findPattern = L"Key=1\\r\\nOther=2";
         },
         {L"M351"}},
        {"a created file's text holding a Windows path",
         [](PackageFacts& p) {
             AddContentSet(p, L"new.txt", 1, 32);
             p.rules.back().findPattern = L"Path=C:\\new\\dir";
         },
         {}},
        {"a class that formatting removes from a plain pattern",
         [](PackageFacts& p) {
             Rule(p, 0).findPattern = L"v[1-2]";
             Rule(p, 0).formattedFind = L"v";
         },
         {L"M301"}},
        {"a record field in a replacement",
         [](PackageFacts& p) {
             Rule(p, 0).replacePattern = L"[1]";
             Rule(p, 0).formattedReplace = L"";
         },
         {L"M301"}},
        {"escaped brackets are meant",
         [](PackageFacts& p) {
             Rule(p, 1).findPattern = L"Port=[\\[]0-9[\\]]+";
             Rule(p, 1).formattedFind = L"Port=[0-9]+";
             Rule(p, 1).replacePattern = L"Port=1";
             Rule(p, 1).formattedReplace = L"Port=1";
         },
         {}},
        {"group 2 of a pattern with one group",
         [](PackageFacts& p) { Rule(p, 1).formattedReplace = L"Port=8080 was=$2"; },
         {L"M215"}},
        {"a group in the replacement of plain text",
         [](PackageFacts& p) { Rule(p, 0).formattedReplace = Rule(p, 0).replacePattern = L"$1"; },
         {L"M215"}},
        {"$1[PORT] with PORT=8080 is group 18 followed by 080",
         [](PackageFacts& p) {
             Rule(p, 1).replacePattern = L"Port=$1[PORT]";
             Rule(p, 1).formattedReplace = L"Port=$18080";
         },
         {L"M215"}},
        {"a regular expression that matches the empty text everywhere",
         [](PackageFacts& p) { Rule(p, 1).formattedFind = Rule(p, 1).findPattern = L"(x)?"; },
         {L"M216"}},
        {"... after formatting an unset property",
         [](PackageFacts& p) {
             Rule(p, 1).findPattern = L"x[SEP]*";
             Rule(p, 1).formattedFind = L"x*";
             Rule(p, 1).replacePattern = Rule(p, 1).formattedReplace = L"y";
         },
         {L"M216", L"M314"}},
        {"an expression that matches empty text only at some places",
         [](PackageFacts& p) { Rule(p, 1).formattedFind = Rule(p, 1).findPattern = L"^(#)?"; },
         {}},
        {"plain text of a star is no expression",
         [](PackageFacts& p) { Rule(p, 0).formattedFind = Rule(p, 0).findPattern = L"x*"; },
         {}},
        {"$$ and $& name no group",
         [](PackageFacts& p) {
             Rule(p, 0).formattedReplace = Rule(p, 0).replacePattern = L"$$1 $&";
         },
         {}},
        {"unknown bit of a set", [](PackageFacts& p) { p.sets[0].options = 1 | 256; }, {L"M303"}},
        {"a rule's bit on a set", [](PackageFacts& p) { p.sets[0].options = 1 | 32; }, {L"M313"}},
        {"a rule's bit and an unknown bit on a set",
         [](PackageFacts& p) { p.sets[0].options = 1 | 64 | 2048; },
         {L"M303", L"M313"}},
        {"GiveBackOnUninstall is a bit of a set",
         [](PackageFacts& p) { p.sets[0].options = 1 | 512; },
         {}},
        {"an uninstall set undoes a file given back",
         [](PackageFacts& p) {
             p.sets[0].options = 1 | 512;
             SetFacts undo = p.sets[0];
             undo.key = L"Undo";
             undo.options = 2;
             p.sets.push_back(undo);
             RuleFacts rule = Rule(p, 0);
             rule.set = L"Undo";
             p.rules.push_back(rule);
         },
         {L"M341"}},
        {"unused bit 4 of a rule", [](PackageFacts& p) { Rule(p, 0).options = 4; }, {L"M303"}},
        {"ReplaceContent alone", [](PackageFacts& p) { Rule(p, 0).options = 128; }, {L"M304"}},
        {"replace-rule bits on a content rule",
         [](PackageFacts& p) { AddContentSet(p, L"n.txt", 1, 160 | 1); },
         {L"M305"}},
        {"set that never runs", [](PackageFacts& p) { p.sets[0].options = 8; }, {L"M306"}},
        {"set without rules",
         [](PackageFacts& p) {
             p.sets.push_back({L"Empty", L"Core", L"*.ini", L"", L"INSTALLDIR", 1});
         },
         {L"M307"}},
        {"FileEncoding 7 of a created file",
         [](PackageFacts& p) { AddContentSet(p, L"n.txt", 1, 32, L"7"); },
         {L"M308"}},
        {"FileEncoding 7 of a file that is not created",
         [](PackageFacts& p) { AddContentSet(p, L"n.txt", 2, 64, L"7"); },
         {}},
        {"directory nobody sets",
         [](PackageFacts& p) { p.sets[0].directory = L"NOWHERE"; },
         {L"M309"}},
        {"directory a custom action sets",
         [](PackageFacts& p) {
             p.sets[0].directory = L"FOUNDDIR";
             p.propertiesSetAtInstall.insert(L"FOUNDDIR");
         },
         {}},
        {"directory the installer sets",
         [](PackageFacts& p) {
             p.sets[0].directory = L"TempFolder";
             p.propertyValues[L"TempFolder"] = L"C:\\Temp\\";
         },
         {}},
        {"Error row missing", [](PackageFacts& p) { p.errorNumbers.erase(4120); }, {L"M310"}},
        {"the header before each error message missing",
         [](PackageFacts& p) { p.errorNumbers.erase(morvane::kErrorHeaderRow); },
         {L"M310"}},
        {"created file in a folder nothing makes",
         [](PackageFacts& p) {
             AddFolders(p);
             AddContentSet(p, L"n.txt", 1, 32);
         },
         {L"M315"}},
        {"created file in a folder above a component's",
         [](PackageFacts& p) {
             AddFolders(p);
             p.madeFolders.insert(L"CONFDIR");
             AddContentSet(p, L"n.txt", 1, 32);
         },
         {}},
        {"created file in a folder that a CreateFolder row makes",
         [](PackageFacts& p) {
             AddFolders(p);
             p.madeFolders.insert(L"INSTALLDIR");
             AddContentSet(p, L"n.txt", 1, 32);
         },
         {}},
        {"created file right below the root (a system folder)",
         [](PackageFacts& p) {
             AddFolders(p);
             AddContentSet(p, L"n.txt", 1, 32);
             p.sets.back().directory = L"ProgramFilesFolder";
         },
         {}},
        {"a file that is only changed, in a folder nothing makes",
         [](PackageFacts& p) {
             AddFolders(p);
             AddContentSet(p, L"n.txt", 2, 128 | 64);
         },
         {}},
        {"AppendText at install",
         [](PackageFacts& p) { AddContentSet(p, L"n.txt", 1, 64); },
         {L"M311"}},
        {"AppendText at uninstall only",
         [](PackageFacts& p) { AddContentSet(p, L"n.txt", 2, 64); },
         {}},
        {"deferred action with the old type",
         [](PackageFacts& p) { p.actions[L"QX_MorvaneConfig"].type = 3073; },
         {L"M312"}},
        {"all deferred actions with the old types",
         [](PackageFacts& p) {
             p.actions[L"QX_MorvaneConfig"].type = 3073;
             p.actions[L"QX_MorvaneRollback"].type = 3329;
             p.actions[L"QX_MorvaneCommit"].type = 3585;
         },
         {L"M312", L"M312", L"M312"}},
        {"property only a command line sets, in a set that runs at repair",
         [](PackageFacts& p) {
             Rule(p, 0).replacePattern = L"[DB_PASSWORD]";
             Rule(p, 0).formattedReplace = L"";
         },
         {L"M314"}},
        // --- notes
        {"property only a command line sets, in a set that runs at uninstall",
         [](PackageFacts& p) {
             p.sets[0].options = 2;
             Rule(p, 0).replacePattern = L"[DB_PASSWORD]";
             Rule(p, 0).formattedReplace = L"";
         },
         {L"M401"}},
        {"property a custom action sets",
         [](PackageFacts& p) {
             Rule(p, 0).replacePattern = L"[FOUND]";
             Rule(p, 0).formattedReplace = L"";
             p.propertiesSetAtInstall.insert(L"FOUND");
         },
         {L"M401"}},
    };
    for (const FaultCase& c : cases) {
        PackageFacts package = GoodPackage();
        c.fault(package);
        const auto findings = CheckPackage(package);
        EXPECT_EQ(Codes(findings), c.codes) << "case: " << c.name << "\n" << Shown(findings);
    }
}

TEST(LintRules, FindingsNameTheirRowAndShowWhatFormattingDid) {
    PackageFacts package = GoodPackage();
    Rule(package, 1).findPattern = L"Port=([0-9]+)";
    Rule(package, 1).formattedFind = L"Port=(+)";
    const auto findings = CheckPackage(package);
    ASSERT_EQ(Codes(findings), (std::vector<std::wstring>{L"M201", L"M301"})) << Shown(findings);
    const std::wstring formatting = FormatFinding(L"Product.msi", findings[0], false);
    EXPECT_EQ(formatting.rfind(L"Product.msi: QX_Morvane(Settings,2): warning M301: ", 0), 0u)
        << Shown(findings);
    EXPECT_NE(formatting.find(L"\"Port=([0-9]+)\" becomes \"Port=(+)\""), std::wstring::npos);
    EXPECT_NE(formatting.find(L"[0-9]"), std::wstring::npos);
    const std::wstring compile = FormatFinding(L"Product.msi", findings[1], false);
    EXPECT_EQ(compile.rfind(L"Product.msi: QX_Morvane(Settings,2): error M201: FindPattern does "
                            L"not compile as a regular expression: ",
                            0),
              0u)
        << Shown(findings);
    // The library's reason follows the colon.
    EXPECT_GT(compile.size(), compile.find(L"expression: ") + 12);
}

// A row the kit wrote is named by its rows file and line, where the package
// carries them; a row without an origin by the package and its key.
TEST(LintRules, FindingsNameTheRowsFileLineWhereThePackageCarriesIt) {
    PackageFacts package = GoodPackage();
    Rule(package, 1).formattedFind = L"Port=(+)";
    package.sets.push_back({L"Other", L"Nope", L"a.txt", L"", L"INSTALLDIR", 1});
    package.rules.push_back({L"Other", 1, L"a", L"b", L"a", L"b", 0, L""});
    package.origins[{L"QX_Morvane", L"Settings,2"}] = L"my-rules.rows:12";
    const std::string shown = Shown(CheckPackage(package));
    EXPECT_NE(shown.find("\nmy-rules.rows:12: QX_Morvane(Settings,2): error M201: "),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("p.msi: QX_MorvaneSet(Other): error M205: "), std::string::npos) << shown;
}

// A property the package does not set, near one it has: the near name comes
// first, before the advice to remember the misspelt one.
TEST(LintRules, AMisspeltPropertyGetsTheNearestNameThePackageHas) {
    struct Case {
        const char* name;
        std::wstring used;
        std::string says;  // empty: no "did you mean"
    } const cases[] = {
        {"a letter left out", L"[DB_SERVR]", "(did you mean [DB_SERVER]?)"},
        {"letter case", L"[db_server]", "(did you mean [DB_SERVER]?)"},
        {"two letters swapped", L"[DB_SERVRE]", "(did you mean [DB_SERVER]?)"},
        {"a directory", L"[INSTALDIR]", "(did you mean [INSTALLDIR]?)"},
        {"nothing near", L"[COMPANY]", ""},
        {"a short name is not matched loosely", L"[AB]", ""},
    };
    for (const Case& c : cases) {
        PackageFacts package = GoodPackage();
        package.propertyTableNames = {L"DB_SERVER", L"ProductName", L"AC"};
        Rule(package, 1).replacePattern = L"x=" + c.used;
        Rule(package, 1).formattedReplace = L"x=";
        const std::string shown = Shown(CheckPackage(package));
        const std::size_t remember = shown.find("--remember");
        ASSERT_NE(remember, std::string::npos) << "case: " << c.name << "\n" << shown;
        if (c.says.empty()) {
            EXPECT_EQ(shown.find("did you mean"), std::string::npos) << "case: " << c.name;
        } else {
            EXPECT_LT(shown.find(c.says), remember) << "case: " << c.name << "\n" << shown;
        }
    }
}

TEST(LintRules, BitsAndRemediesAreWrittenAsTheDocsWriteThem) {
    PackageFacts package = GoodPackage();
    package.sets[0].options = 1 | 32 | 1024;
    Rule(package, 1).replacePattern = L"Port=[PORT] [DB_SERVER] [DB_USER]";
    Rule(package, 1).formattedReplace = L"Port=8080  ";
    const std::string shown = Shown(CheckPackage(package));
    EXPECT_NE(shown.find("Options has 32 (CreateIfMissing), a bit of a rule's Options"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("(no rule of the set has 32 now)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("bits that mean nothing to a set: 1024"), std::string::npos) << shown;
    EXPECT_NE(shown.find("add-morvane.sh --remember DB_SERVER --remember DB_USER"),
              std::string::npos)
        << shown;
}

// What the pass over the package's own files found: a rule that matched
// nothing there, and non-ASCII text put into a file read as ANSI.
TEST(LintRules, WhatTheRulesDidToThePackagesFilesIsChecked) {
    const std::wstring ini = L"C:\\App\\settings.ini";
    const auto ran = [&](std::size_t first, std::size_t second, bool ansi) {
        SetRunFacts run;
        run.files = {ini};
        run.onlyPackageFiles = true;
        const std::vector<std::wstring> ansiFiles =
            ansi ? std::vector<std::wstring>{ini} : std::vector<std::wstring>{};
        run.rules = {{1, first, first > 0 ? ansiFiles : std::vector<std::wstring>{}},
                     {2, second, second > 0 ? ansiFiles : std::vector<std::wstring>{}}};
        return run;
    };
    const auto accented = [](PackageFacts& p) {
        Rule(p, 0).replacePattern = Rule(p, 0).formattedReplace = L"C:\\Caf\u00E9\\";
    };
    const FaultCase cases[] = {
        {"both rules match in a UTF-8 file",
         [&](PackageFacts& p) { p.packageRuns[L"Settings"] = ran(1, 2, false); },
         {}},
        {"GiveBackOnUninstall on a file the package owns",
         [&](PackageFacts& p) {
             p.sets[0].options |= 512;
             p.packageRuns[L"Settings"] = ran(1, 2, false);
         },
         {L"M340"}},
        {"... on a set that also deals with a file of the machine",
         [&](PackageFacts& p) {
             p.sets[0].options |= 512;
             p.packageRuns[L"Settings"] = ran(1, 2, false);
             p.packageRuns[L"Settings"].onlyPackageFiles = false;
         },
         {}},
        {"... on a set that found none of the package's files",
         [&](PackageFacts& p) {
             p.sets[0].options |= 512;
             p.packageRuns[L"Settings"] = ran(0, 0, false);
             p.packageRuns[L"Settings"].files.clear();
         },
         {}},
        {"a rule matches nothing in the set's only file",
         [&](PackageFacts& p) { p.packageRuns[L"Settings"] = ran(1, 0, false); },
         {L"M316"}},
        {"... with MustMatch in a StopOnError set: the installation fails",
         [&](PackageFacts& p) {
             p.sets[0].options |= 16;
             Rule(p, 1).options |= 256;
             p.packageRuns[L"Settings"] = ran(1, 0, false);
         },
         {L"M240"}},
        {"... with MustMatch in a set that goes on: only told",
         [&](PackageFacts& p) {
             Rule(p, 1).options |= 256;
             p.packageRuns[L"Settings"] = ran(1, 0, false);
         },
         {L"M316"}},
        {"... where the set also deals with a file of the machine",
         [&](PackageFacts& p) {
             p.packageRuns[L"Settings"] = ran(1, 0, false);
             p.packageRuns[L"Settings"].onlyPackageFiles = false;
         },
         {}},
        {"a set that found none of the package's files",
         [&](PackageFacts& p) {
             p.packageRuns[L"Settings"] = ran(0, 0, false);
             p.packageRuns[L"Settings"].files.clear();
         },
         {}},
        {"non-ASCII replacement into an ANSI file",
         [&](PackageFacts& p) {
             accented(p);
             p.packageRuns[L"Settings"] = ran(1, 1, true);
         },
         {L"M317"}},
        {"... into a UTF-8 file",
         [&](PackageFacts& p) {
             accented(p);
             p.packageRuns[L"Settings"] = ran(1, 1, false);
         },
         {}},
        {"ASCII replacements into an ANSI file",
         [&](PackageFacts& p) { p.packageRuns[L"Settings"] = ran(1, 1, true); },
         {}},
        {"non-ASCII text appended to an ANSI file",
         [&](PackageFacts& p) {
             AddContentSet(p, L"n.txt", 2, 64);
             Rule(p, 2).findPattern = Rule(p, 2).formattedFind = L"\r\nGr\u00FC\u00DFe";
             p.packageRuns[L"New"] = {
                 {L"C:\\App\\n.txt"}, true, {{1, 0, {L"C:\\App\\n.txt"}}}, {}, false};
         },
         {L"M317"}},
        {"a file of 150 MB whose set needs its whole text in memory",
         [&](PackageFacts& p) {
             p.packageRuns[L"Settings"] = ran(1, 1, false);
             p.packageRuns[L"Settings"].bytes[L"C:\\App\\app.config"] = 150000000;
         },
         {L"M320"}},
        {"... whose set goes through it a piece at a time",
         [&](PackageFacts& p) {
             p.packageRuns[L"Settings"] = ran(1, 1, false);
             p.packageRuns[L"Settings"].bytes[L"C:\\App\\app.config"] = 150000000;
             p.packageRuns[L"Settings"].takesPieces = true;
         },
         {}},
        {"a file of 4 GiB, which no rule can change",
         [&](PackageFacts& p) {
             p.packageRuns[L"Settings"] = ran(1, 1, false);
             p.packageRuns[L"Settings"].bytes[L"C:\\App\\app.config"] = 4294967296;
             p.packageRuns[L"Settings"].takesPieces = true;
         },
         {L"M321"}},
    };
    for (const FaultCase& c : cases) {
        PackageFacts package = GoodPackage();
        c.fault(package);
        const auto findings = CheckPackage(package);
        EXPECT_EQ(Codes(findings), c.codes) << "case: " << c.name << "\n" << Shown(findings);
    }
    PackageFacts package = GoodPackage();
    accented(package);
    package.packageRuns[L"Settings"] = ran(1, 0, true);
    const std::string shown = Shown(CheckPackage(package));
    EXPECT_NE(shown.find("QX_Morvane(Settings,2): warning M316: FindPattern \"Port=(\\d+)\" "
                         "matches nothing in the package's own file C:\\App\\settings.ini"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("QX_Morvane(Settings,1): warning M317: ReplacePattern puts non-ASCII "
                         "text (\"\xE9\") into C:\\App\\settings.ini"),
              std::string::npos)
        << shown;
}

// Sets run in the order of their Key. Two sets of one phase that deal with
// one file get M350 where the order decides it: the creating set runs after
// the one that would change its file, or the table's order (sets in
// PackageFacts are in that order) differs from the Key order.
TEST(LintRules, SetOrderIsToldWhereItDecidesAFile) {
    // Make creates app.ini, Conf changes every *.ini of the same folder.
    const auto sets = [](const std::wstring& maker, const std::wstring& changer, bool makerFirst,
                         std::int32_t changerOptions = 1) {
        return [=](PackageFacts& p) {
            const SetFacts make{maker, L"Core", L"app.ini", L"", L"INSTALLDIR", 1};
            const SetFacts conf{changer, L"Core", L"*.INI", L"", L"INSTALLDIR", changerOptions};
            const std::vector<SetFacts> both =
                makerFirst ? std::vector<SetFacts>{make, conf} : std::vector<SetFacts>{conf, make};
            p.sets.insert(p.sets.end(), both.begin(), both.end());
            p.rules.push_back({maker, 1, L"a", L"", L"a", L"", 32, L"0"});
            p.rules.push_back({changer, 1, L"a", L"b", L"a", L"b", 0, L""});
        };
    };
    const FaultCase cases[] = {
        {"the maker's Key sorts first, written first", sets(L"10Make", L"20Conf", true), {}},
        {"the changer's Key sorts first: it finds no file",
         sets(L"Make", L"Conf", true),
         {L"M350"}},
        {"... also when the table had it first", sets(L"Make", L"Conf", false), {L"M350"}},
        {"the maker now runs first, the table had the changer first",
         sets(L"10Make", L"20Conf", false),
         {L"M350"}},
        {"the changer runs at uninstall only", sets(L"Make", L"Conf", true, 2), {}},
        {"the changer's mask leaves the file out",
         [&](PackageFacts& p) {
             sets(L"Make", L"Conf", true)(p);
             p.sets.back().excludedFileName = L"app.*";
         },
         {}},
        {"two sets change one file of the package, now in another order",
         [&](PackageFacts& p) {
             p.sets.push_back({L"Alpha", L"Core", L"settings.ini", L"", L"INSTALLDIR", 1});
             p.rules.push_back({L"Alpha", 1, L"a", L"b", L"a", L"b", 0, L""});
             p.packageRuns[L"Settings"].files = {L"C:\\App\\settings.ini"};
             p.packageRuns[L"Alpha"].files = {L"C:\\App\\SETTINGS.INI"};
         },
         {L"M350"}},
    };
    for (const FaultCase& c : cases) {
        PackageFacts package = GoodPackage();
        c.fault(package);
        const auto findings = CheckPackage(package);
        EXPECT_EQ(Codes(findings), c.codes) << "case: " << c.name << "\n" << Shown(findings);
    }
    PackageFacts package = GoodPackage();
    sets(L"Make", L"Conf", true)(package);
    const std::string shown = Shown(CheckPackage(package));
    EXPECT_NE(shown.find("QX_MorvaneSet(Make): warning M350: set Conf (FileName \"*.INI\") runs "
                         "before this set, which creates app.ini that it would change: sets run "
                         "in the order of their Key: Conf before Make"),
              std::string::npos)
        << shown;
}

TEST(LintRules, IgnoredCodesAreLeftOut) {
    const Finding a{{L"M311", Severity::Warning}, L"QX_Morvane", L"S,3", L"a"};
    const Finding b{{L"M312", Severity::Warning}, L"CustomAction", L"X", L"b"};
    const Finding c{{L"M311", Severity::Warning}, L"QX_Morvane", L"S,4", L"c"};
    const auto kept = WithoutIgnored({a, b, c}, {L"M311"});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].text, L"b");
    EXPECT_EQ(WithoutIgnored({a, b, c}, {}).size(), 3u);
}

TEST(LintRules, WerrorTurnsWarningsIntoErrorsButNotNotes) {
    const Finding warning{{L"M311", Severity::Warning}, L"QX_Morvane", L"S,3", L"text"};
    const Finding note{{L"M401", Severity::Note}, L"QX_Morvane", L"S,3", L"text"};
    EXPECT_FALSE(CountsAsError(warning, false));
    EXPECT_TRUE(CountsAsError(warning, true));
    EXPECT_FALSE(CountsAsError(note, true));
    EXPECT_EQ(FormatFinding(L"p.msi", warning, true), L"p.msi: QX_Morvane(S,3): error M311: text");
    EXPECT_EQ(FormatFinding(L"p.msi", {{L"M101", Severity::Error}, L"", L"", L"unreadable"}, false),
              L"p.msi: error M101: unreadable");
    EXPECT_EQ(FormatSummary(L"p.msi", {warning, note, note}, false),
              L"p.msi: 0 errors, 1 warning, 2 notes");
}

}  // namespace
}  // namespace morvane::tool
