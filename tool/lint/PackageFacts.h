// What lint knows of a package: the rows of the tables it checks, each
// pattern as written and as the package's formatting turns it, and the
// property values of a session opened on the package after costing. The
// checks work on this alone, so they run without an installer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace morvane::tool {

// A row of QX_MorvaneSet, Options read as the engine reads it.
struct SetFacts {
    std::wstring key;
    std::wstring component;
    std::wstring fileName;
    std::wstring excludedFileName;
    std::wstring directory;
    std::int32_t options = 0;
};

// A row of QX_Morvane.
struct RuleFacts {
    std::wstring set;
    std::int32_t order = 0;
    std::wstring findPattern;     // as written in the table
    std::wstring replacePattern;  // as written in the table
    std::wstring formattedFind;   // after the package's formatting
    std::wstring formattedReplace;
    std::int32_t options = 0;
    std::wstring fileEncoding;  // the column's text; empty for null
};

// What one rule of a set did when the update pass ran over copies of the
// package's own files (and nothing else).
struct RuleRunFacts {
    std::int32_t order = 0;
    // The matches a replace rule replaced in the set's files.
    std::size_t matches = 0;
    // The files read as ANSI that the rule put text into (a match replaced,
    // or text appended), by the paths they get at install time.
    std::vector<std::wstring> ansiFiles;
};

// A set as that pass found it.
struct SetRunFacts {
    // The files whose text the set's rules went through, by the paths they
    // get at install time.
    std::vector<std::wstring> files;
    // Whether every file the set dealt with is one of the package's own
    // (it created none and named none that is missing).
    bool onlyPackageFiles = false;
    // Each replace rule of the set, in Order, then each AppendText rule.
    std::vector<RuleRunFacts> rules;
    // The bytes of each of the package's own files the set dealt with, by
    // the path it gets at install time (a file whose size could not be told
    // is left out).
    std::map<std::wstring, std::uint64_t> bytes;
    // Whether every rule of the set goes through a file a piece at a time
    // (plain-text and content rules), so that no file's text is held whole.
    bool takesPieces = false;
};

// A row of CustomAction.
struct ActionFacts {
    std::int32_t type = 0;
    std::wstring source;
    std::wstring target;
};

// What a Binary row holds.
struct BinaryFacts {
    // The data is a Windows DLL (a PE image) whose export table could be read.
    bool isDll = false;
    std::vector<std::string> exports;
};

struct PackageFacts {
    std::vector<SetFacts> sets;    // in the database's order
    std::vector<RuleFacts> rules;  // in ascending Order
    std::set<std::wstring> components;
    std::set<std::wstring> directories;                     // the Directory table's keys
    std::map<std::wstring, std::wstring> directoryParents;  // Directory_Parent by key
    // The folders the installation makes: those of components and of
    // CreateFolder rows (Directory table keys).
    std::set<std::wstring> madeFolders;
    std::map<std::wstring, ActionFacts> actions;           // CustomAction rows by name
    std::map<std::wstring, std::int32_t> executeSequence;  // by action name
    std::map<std::wstring, BinaryFacts> binaries;          // Binary rows by name
    std::set<std::int32_t> errorNumbers;                   // the Error table's numbers
    // Properties with a value in the session after costing (the Property
    // table, directories, the installer's own), for every name the patterns
    // and the sets refer to; a name that is missing has no value.
    std::map<std::wstring, std::wstring> propertyValues;
    // Properties that the package sets while it runs (a custom action that
    // sets a property or a directory, a search): known only at install time.
    std::set<std::wstring> propertiesSetAtInstall;
    // The names of the Property table's rows.
    std::set<std::wstring> propertyTableNames;
    // Where the author wrote each row, by table and row key as findings name
    // them (kOriginTable); empty when the package does not carry it.
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> origins;
    // The sets that took part in the pass over the package's own files, by
    // key; empty when those files could not be read.
    std::map<std::wstring, SetRunFacts> packageRuns;
};

}  // namespace morvane::tool
