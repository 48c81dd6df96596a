// What differs between the two builds of the benchmark: where its files live
// and how the update pass and the rollback are called.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "matcher/EngineCounts.h"

namespace morvane::bench {

// A fresh folder for the benchmark's files, as a Windows path ending in a
// backslash: natively the root of drive C:, which the stand-in maps to a new
// host temporary folder; on Windows a new folder in the user's temporary
// folder. Call once.
std::wstring PrepareRoot();
// Deletes the folder PrepareRoot made, with everything in it.
void RemoveRoot();

// The host path of a Windows path, for generating and checking files around
// the product code.
std::filesystem::path HostPath(const std::wstring& windowsPath);

// What the build runs and on which platform, and what the two passes call,
// for the report.
const char* BuildDescription();
bool BuiltWithSanitizers();
const char* UpdatePassName();
const char* RollbackPassName();

// The highest working set (resident memory) the process has had so far, in
// bytes: under Windows from GetProcessMemoryInfo, natively the maximum
// resident set size from getrusage. 0 when it cannot be told.
std::uint64_t PeakWorkingSetBytes();
// The page faults of the process so far (GetProcessMemoryInfo on Windows,
// the minor and major faults of getrusage natively).
std::uint64_t PageFaults();

// The two deferred actions on `actionData`, the text the immediate action
// hands them as CustomActionData. Natively they are the exports, called with
// a stand-in installer session running a script action; on Windows, without
// an installer session, the same driver steps are taken directly (WOW64
// redirection off, the data parsed, the model loaded, the pass run or the
// record rolled back). UpdatePass answers the action's result; `messages`
// is the number of errors the pass reported where that can be counted (-1
// where it cannot).
unsigned UpdatePass(const std::wstring& actionData, int& messages);

// What the pass sent to a real message target: messages by kind, and the
// calls of the installer's API it made where they can be counted (-1 where
// they cannot).
struct MessageTally {
    long actionData = 0;
    long progress = 0;
    long info = 0;
    long errors = 0;  // errors and warnings
    long installerCalls = -1;
};
// The update pass with a message target that counts what it is sent:
// natively the stand-in's installer session (as UpdatePass); on Windows a
// session of a small package the benchmark makes, whose external user
// interface counts each message. Answers the pass's result.
unsigned UpdatePassWithMessages(const std::wstring& actionData, MessageTally& tally);
void RollbackPass(const std::wstring& actionData, const std::wstring& productCode);

// The replaces each engine of the matcher made in one update pass over
// `actionData`, run in this process without an installer session (what
// fails shows only in the files), its rules' counts summed.
EngineCounts EnginesOfPass(const std::wstring& actionData);

}  // namespace morvane::bench
