// Comparing paths as the file system compares names.
#pragma once

#include <string>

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

// ComparePaths, with a comparison that failed taken for "not the same
// place".
bool SamePath(const std::wstring& a, const std::wstring& b);

}  // namespace morvane
