// Every kind of finding lint reports, with its stable code. Errors are
// M2xx (the installation will fail or a rule cannot work), warnings M3xx
// (probably not what the author meant), notes M4xx (what lint could not know).
// authoring/README.md lists each with what to do about it.
#pragma once

#include "lint/Finding.h"

namespace morvane::tool::Findings {

// --- errors -------------------------------------------------------------------
// A regular expression that does not compile after the package's formatting.
inline constexpr FindingKind PatternDoesNotCompile{L"M201", Severity::Error};
// A replace rule whose FindPattern is empty: it matches at every position.
inline constexpr FindingKind EmptyFindPattern{L"M202", Severity::Error};
// A set that creates its file, with a mask or a forbidden character in FileName.
inline constexpr FindingKind CreatedFileNameInvalid{L"M203", Severity::Error};
// A rule whose MorvaneSet names no set.
inline constexpr FindingKind RuleWithoutSet{L"M204", Severity::Error};
// A set whose Component is not in the Component table.
inline constexpr FindingKind UnknownComponent{L"M205", Severity::Error};
// One of Morvane's four custom actions is missing.
inline constexpr FindingKind ActionMissing{L"M206", Severity::Error};
// A custom action with a type other than Morvane's.
inline constexpr FindingKind ActionWrongType{L"M207", Severity::Error};
// A custom action that calls the wrong entry point.
inline constexpr FindingKind ActionWrongEntryPoint{L"M208", Severity::Error};
// QX_MorvaneInstall is not in InstallExecuteSequence.
inline constexpr FindingKind InstallNotSequenced{L"M209", Severity::Error};
// QX_MorvaneInstall is not between InstallFiles and InstallFinalize.
inline constexpr FindingKind InstallOutOfPlace{L"M210", Severity::Error};
// A custom action names a Binary row that does not exist.
inline constexpr FindingKind BinaryMissing{L"M211", Severity::Error};
// The Binary row is no DLL, or lacks some of the five exports.
inline constexpr FindingKind BinaryLacksExports{L"M212", Severity::Error};
// A set's Directory resolves to a path that is not absolute (4120 at install).
inline constexpr FindingKind DirectoryNotAbsolute{L"M213", Severity::Error};
// A value holds a NUL or U+0001 to U+0003, which the hand-off cannot carry
// (4121).
inline constexpr FindingKind ControlCharacter{L"M214", Severity::Error};
// A pattern holds "[~]", which the installer formats to a NUL: the
// installation refuses the row (4121), whether or not the installer keeps
// the text after the NUL.
inline constexpr FindingKind PatternMakesNul{L"M230", Severity::Error};
// $n in ReplacePattern with no group n in FindPattern: $n becomes empty text,
// and $1[PORT] with PORT=8080 is group 18 followed by 080.
inline constexpr FindingKind MissingGroup{L"M215", Severity::Error};
// A regular expression that matches the empty text at every position (the
// installation's own check): the installation refuses the rule (4159).
inline constexpr FindingKind MatchesEmptyEverywhere{L"M216", Severity::Error};
// A MustMatch rule of a StopOnError set that matches nothing in the
// package's own files, where its set deals with nothing else: the
// installation fails (4123).
inline constexpr FindingKind MustMatchFails{L"M240", Severity::Error};

// A path rule's FindPattern that is not a path the rules accept.
inline constexpr FindingKind PathDoesNotParse{L"M232", Severity::Error};
// XmlPath with JsonPath, or CreatePath with DeletePath, on one rule.
inline constexpr FindingKind PathBitsClash{L"M233", Severity::Error};
// A JSON path rule with JsonText whose value is not one JSON value.
inline constexpr FindingKind JsonTextInvalid{L"M234", Severity::Error};

// --- warnings -----------------------------------------------------------------
// Formatting turns a [...] that is no property reference into something else.
inline constexpr FindingKind FormattingChangesPattern{L"M301", Severity::Warning};
// M302 (a missing group, as a warning) became the error M215.
// Option bits that nothing reads.
inline constexpr FindingKind UnknownOptionBits{L"M303", Severity::Warning};
// ReplaceContent (128) without CreateIfMissing or AppendText: no effect.
inline constexpr FindingKind ReplaceContentAlone{L"M304", Severity::Warning};
// Replace-rule bits on a content rule: no effect.
inline constexpr FindingKind ReplaceBitsOnContentRule{L"M305", Severity::Warning};
// A set with neither ApplyOnInstall nor ApplyOnUninstall.
inline constexpr FindingKind SetNeverRuns{L"M306", Severity::Warning};
// A set that no rule belongs to.
inline constexpr FindingKind SetWithoutRules{L"M307", Severity::Warning};
// A creating rule's FileEncoding outside 0, 1, 2.
inline constexpr FindingKind UnknownFileEncoding{L"M308", Severity::Warning};
// A Directory neither in the Directory table nor set by the package.
inline constexpr FindingKind UnknownDirectory{L"M309", Severity::Warning};
// One of the kit's Error rows is missing.
inline constexpr FindingKind ErrorRowMissing{L"M310", Severity::Warning};
// AppendText in a set with ApplyOnInstall: each repair appends again.
inline constexpr FindingKind AppendAtRepair{L"M311", Severity::Warning};
// A deferred action without the flag that keeps its data out of the log.
inline constexpr FindingKind ActionDataLogged{L"M312", Severity::Warning};
// A bit of a rule's Options (32, 64, 128) on a set, where it means nothing.
inline constexpr FindingKind RuleBitOnSet{L"M313", Severity::Warning};
// A rule of a set with ApplyOnInstall uses a property that only the command
// line gives: a repair formats it as empty text.
inline constexpr FindingKind EmptyAtRepair{L"M314", Severity::Warning};
// A set creates its file in a folder of the Directory table that no
// component or CreateFolder row makes: the file cannot be created (4116).
inline constexpr FindingKind CreatedFileFolderMissing{L"M315", Severity::Warning};
// A replace rule that matches nothing in the package's own files, where its
// set deals with nothing else.
inline constexpr FindingKind MatchesNothing{L"M316", Severity::Warning};
// A rule that puts non-ASCII text into a file of the package read as ANSI:
// the file takes it only where the machine's code page has each character.
inline constexpr FindingKind NonAsciiIntoAnsi{L"M317", Severity::Warning};
// A file of the package larger than its set's rules can take: one whose
// text a set with a regular expression or a path rule must hold whole.
inline constexpr FindingKind FileTooLargeToHold{L"M320", Severity::Warning};
// A file of the package of 4 GiB or more, which no rule can change.
inline constexpr FindingKind FileTooLargeForAnyRule{L"M321", Severity::Warning};
// Two sets of one phase deal with one file and their order decides what
// becomes of it: a set runs before the set that creates the file it would
// change, or the sets run in another order than earlier versions ran them.
inline constexpr FindingKind SetOrderMatters{L"M350", Severity::Warning};
// A content rule's text holds a line break written as an escape ("\r\n",
// or "\n" at its end), which the installer writes as it stands.
inline constexpr FindingKind EscapedLineBreak{L"M351", Severity::Warning};

// A path rule's bits, or bits of a path rule on another rule, that have no
// effect.
inline constexpr FindingKind PathBitsWithoutEffect{L"M330", Severity::Warning};
// A text rule that formats a property into an XML or JSON file without
// escaping it.
inline constexpr FindingKind UnescapedValueIntoMarkup{L"M331", Severity::Warning};

// A GiveBackOnUninstall set whose files are the package's own, which the
// uninstall removes anyway.
inline constexpr FindingKind GivesBackAnOwnedFile{L"M340", Severity::Warning};
// An ApplyOnUninstall set whose file a GiveBackOnUninstall set gives back:
// its rules change the file again after the give-back.
inline constexpr FindingKind UndoesAGivenBackFile{L"M341", Severity::Warning};

// --- notes --------------------------------------------------------------------
// A pattern uses a property that only a command line or a custom action sets.
inline constexpr FindingKind UnknownProperty{L"M401", Severity::Note};
// The package's own files could not be read, so what the rules do to them
// (M316, M317) was not checked.
inline constexpr FindingKind PackageFilesUnread{L"M402", Severity::Note};

// --- the package itself -------------------------------------------------------
// The package cannot be opened or read: lint exits with 2.
inline constexpr FindingKind PackageUnreadable{L"M101", Severity::Error};

// Every kind, for --ignore and the docs' table.
inline constexpr FindingKind kAll[] = {PackageUnreadable,
                                       PatternDoesNotCompile,
                                       EmptyFindPattern,
                                       CreatedFileNameInvalid,
                                       RuleWithoutSet,
                                       UnknownComponent,
                                       ActionMissing,
                                       ActionWrongType,
                                       ActionWrongEntryPoint,
                                       InstallNotSequenced,
                                       InstallOutOfPlace,
                                       BinaryMissing,
                                       BinaryLacksExports,
                                       DirectoryNotAbsolute,
                                       ControlCharacter,
                                       PatternMakesNul,
                                       MissingGroup,
                                       MatchesEmptyEverywhere,
                                       PathDoesNotParse,
                                       PathBitsClash,
                                       JsonTextInvalid,
                                       MustMatchFails,
                                       FormattingChangesPattern,
                                       UnknownOptionBits,
                                       ReplaceContentAlone,
                                       ReplaceBitsOnContentRule,
                                       SetNeverRuns,
                                       SetWithoutRules,
                                       UnknownFileEncoding,
                                       UnknownDirectory,
                                       ErrorRowMissing,
                                       AppendAtRepair,
                                       ActionDataLogged,
                                       RuleBitOnSet,
                                       EmptyAtRepair,
                                       CreatedFileFolderMissing,
                                       MatchesNothing,
                                       NonAsciiIntoAnsi,
                                       PathBitsWithoutEffect,
                                       UnescapedValueIntoMarkup,
                                       GivesBackAnOwnedFile,
                                       UndoesAGivenBackFile,
                                       SetOrderMatters,
                                       UnknownProperty,
                                       PackageFilesUnread};

}  // namespace morvane::tool::Findings
