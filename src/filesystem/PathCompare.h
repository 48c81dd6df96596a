// Comparing paths as the file system compares names.
#pragma once

#include <string>

#include "text/CaseTable.h"

namespace morvane {

enum class PathComparison {
    Same,
    Different,
    // The system could not compare them.
    Unknown,
};

// Whether `a` and `b` are the same text as the file system compares names:
// unit by unit, each in its upper case (the case table). Unknown when the
// platform refuses a case mapping.
PathComparison ComparePaths(const std::wstring& a, const std::wstring& b);
// The same through the caller's `cases`, which keeps what it mapped for the
// next comparison.
PathComparison ComparePaths(const std::wstring& a, const std::wstring& b, const CaseTable& cases);

// `path` in upper case unit by unit through `cases`, the form in which the
// file system (and the registry) compares names: two paths name the same
// place exactly when these forms are equal. False, with `upper` unchanged,
// when the platform refuses a case mapping.
bool UpperCasePath(const std::wstring& path, const CaseTable& cases, std::wstring& upper);

// ComparePaths, with a comparison that failed taken for "not the same
// place".
bool SamePath(const std::wstring& a, const std::wstring& b);

}  // namespace morvane
