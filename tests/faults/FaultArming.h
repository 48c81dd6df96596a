// The faults the matrices put into a phase: which call of the phase, and how
// it goes wrong. A call fails with the error the stand-in gives for it by
// default, or raises std::bad_alloc; where the product tells an error apart,
// the call also fails with that error: a file in use (a sharing or lock
// violation, once, which a retry cures, or from then on, which leaves the
// file to the next restart) and a backup name taken in the meantime.
#pragma once

#include "standin/Faults.h"
#include "standin/WinTypes.h"

#include <set>
#include <string>
#include <vector>

namespace morvane::faults {

enum class FaultKind {
    Failed,        // the call's own failure
    Raised,        // std::bad_alloc
    InUseOnce,     // in use at this call only
    InUseForEver,  // in use from this call to the end of the action
    NameTaken,     // a file made exclusively finds its name taken
};

struct Fault {
    FaultKind kind = FaultKind::Failed;
    std::string function;  // the call's Windows name
    std::string subject;   // the first word of its detail: the path it is about
    int nth = 0;           // which call of that function, from 1
    int nthOfSubject = 0;  // which call of that function about that subject
    int k = 0;             // which call of the phase, from 1
};

// One call of a phase as the stand-in logged it.
struct Call {
    std::string function;
    std::string subject;
};

// The calls the last phase made, in order.
inline std::vector<Call> PhaseCalls() {
    std::vector<Call> calls;
    for (const std::string& entry : standin::CallLog()) {
        const std::size_t space = entry.find(' ');
        Call call{entry.substr(0, space), std::string()};
        if (space != std::string::npos) {
            const std::string detail = entry.substr(space + 1);
            call.subject = detail.substr(0, detail.find(' '));
        }
        calls.push_back(call);
    }
    return calls;
}

// Calls whose only job is to release or put back what an earlier call took.
// They are neither failed nor raised: no platform raises there, and a release
// fails only for a handle that is not one; the stand-in would keep the object
// of a failed release (a file open without sharing, for one), which nothing
// the product does could change.
inline bool ReleasesOnly(const std::string& function) {
    static const std::set<std::string> kReleases = {"CloseHandle",
                                                    "FindClose",
                                                    "RegCloseKey",
                                                    "MsiCloseHandle",
                                                    "MsiViewClose",
                                                    "LocalFree",
                                                    "SysFreeString",
                                                    "FreeLibrary",
                                                    "Wow64RevertWow64FsRedirection",
                                                    "BCryptDestroyHash",
                                                    "BCryptCloseAlgorithmProvider"};
    return kReleases.count(function) != 0;
}

// Calls that answer a question and have no failure of their own: a failed
// IsTextUnicode is the answer "no". They are raised, never failed.
inline bool AnswersOnly(const std::string& function) { return function == "IsTextUnicode"; }

// The calls that meet a file another process holds, and the error each then
// gives: an open (or a reopening), copy, move or deletion by name a sharing
// violation, a read or write of a locked range a lock violation.
inline DWORD InUseError(const std::string& function) {
    static const std::set<std::string> kByName = {"CreateFileW", "ReOpenFile", "CopyFileW",
                                                  "DeleteFileW", "MoveFileExW"};
    if (kByName.count(function) != 0) return ERROR_SHARING_VIOLATION;
    if (function == "ReadFile" || function == "WriteFile") return ERROR_LOCK_VIOLATION;
    return ERROR_SUCCESS;
}

// Whether the call makes a backup file: the one place where a name taken by
// another process is met and cured (the next name is tried).
inline bool MakesABackup(const Call& call) {
    return call.function == "CreateFileW" && call.subject.size() > 5 &&
           call.subject.compare(call.subject.size() - 5, 5, ".back") == 0;
}

inline Fault FaultAt(const std::vector<Call>& calls, int k, FaultKind kind) {
    Fault fault;
    fault.kind = kind;
    fault.k = k;
    fault.function = calls[k - 1].function;
    fault.subject = calls[k - 1].subject;
    for (int i = 0; i < k; ++i) {
        if (calls[i].function != fault.function) continue;
        ++fault.nth;
        if (calls[i].subject == fault.subject) ++fault.nthOfSubject;
    }
    return fault;
}

inline void Arm(const Fault& fault) {
    switch (fault.kind) {
        case FaultKind::Failed:
            standin::FailCall(fault.function, fault.nth);
            break;
        case FaultKind::Raised:
            standin::ThrowOnCall(fault.function, fault.nth);
            break;
        case FaultKind::InUseOnce:
            standin::FailCall(fault.function, fault.nth, 1, InUseError(fault.function));
            break;
        case FaultKind::InUseForEver:
            // Calls that name no file (reads, writes, a reopening) are all
            // refused from this one on; the others for the file they name.
            if (fault.subject.empty() || InUseError(fault.function) == ERROR_LOCK_VIOLATION) {
                standin::FailCall(fault.function, fault.nth, -1, InUseError(fault.function));
            } else {
                standin::FailCall(fault.function + ":" + fault.subject, fault.nthOfSubject, -1,
                                  ERROR_SHARING_VIOLATION);
            }
            break;
        case FaultKind::NameTaken:
            standin::FailCall(fault.function, fault.nth, 1, ERROR_FILE_EXISTS);
            break;
    }
}

inline std::string Name(const Fault& fault) {
    static const char* const kKinds[] = {"failed", "raised", "in use once", "in use from then on",
                                         "its name taken"};
    return "k=" + std::to_string(fault.k) + " (" + fault.function + " #" +
           std::to_string(fault.nth) + " " + fault.subject + ", " +
           kKinds[static_cast<int>(fault.kind)] + ")";
}

}  // namespace morvane::faults
