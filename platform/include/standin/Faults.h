// Test control shared by every stand-in: a log of the platform calls made, a
// switch that makes the Nth next call of a named function fail, and a reset of
// all stand-in state between tests. Only tests include this header.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace standin {

// Makes calls of `function` (its Windows name, e.g. "MsiGetPropertyW") fail:
// the `nth` next call (1 = the very next one) and the `count - 1` calls after it.
// A negative count fails every call from the nth on, until Reset.
// "Function:Word" (e.g. "MsiSetPropertyW:QX_MorvaneCommit") counts and fails
// only the calls whose detail text starts with that word (up to a space).
void FailCall(const std::string& function, int nth = 1, int count = 1);
// The same, with the system error the failing calls give (their last error,
// or a registry call's result) in place of the one the stand-in gives by
// default for that call: ERROR_SHARING_VIOLATION for a file another process
// holds, ERROR_DISK_FULL, ERROR_PATH_NOT_FOUND and the like.
void FailCall(const std::string& function, int nth, int count, unsigned long error);

// Called by a stand-in function whose Enter answered that it must fail: the
// error armed for that failure with FailCall, or `usual`, the function's own
// failure in that place.
unsigned long FailureError(unsigned long usual);

// Makes every call of `function` raise std::bad_alloc, as if memory ran out
// inside it, until Reset. For tests of what unwinds through the product code.
void ThrowOnCall(const std::string& function);
// Raises std::bad_alloc at the `nth` next call of `function` (1 = the very
// next one) only; the calls before and after it run as usual.
void ThrowOnCall(const std::string& function, int nth);

// Runs `action` once, right before the `nth` next call of `function` (1 = the
// very next one) does anything; "Function:Word" counts as in FailCall. For
// tests of what changes between two calls of the product code.
void BeforeCall(const std::string& function, int nth, std::function<void()> action);

// Forgets every failure, raise and action armed by FailCall, ThrowOnCall and
// BeforeCall, keeping the call log and the state of the stand-ins.
void ClearFaults();

// The names of the platform calls made since the last reset or ClearCallLog,
// in order, one entry per call, with a detail text after a space where the
// stand-in records one (e.g. "MsiGetPropertyW QX_Name 0").
const std::vector<std::string>& CallLog();
void ClearCallLog();
// Only the entries of the log that start with `function`.
std::vector<std::string> CallsOf(const std::string& function);

// Restores every stand-in to its initial, empty state. Tests call it through
// the shared test main before each test.
void ResetAll();

// Each stand-in registers how its own state is cleared.
void RegisterReset(std::function<void()> reset);

// Called by every stand-in function on entry: records the call and answers
// whether this call must fail. `detail` goes into the log after the name.
bool Enter(const char* function, const std::wstring& detail = std::wstring());

}  // namespace standin
