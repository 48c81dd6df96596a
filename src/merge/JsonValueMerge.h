// How the merge by value reads and gives back the values of a JSON document
// that JSON path rules changed: a value is the text a JSON Pointer names, as
// written; it is given back by setting, deleting or making it again as JSON
// text, so that comments and layout stay as the user left them.
#pragma once

#include "merge/ValueMerge.h"

namespace morvane {

// The paths given to MergeValues with it are JSON Pointers.
const ValueFormat& JsonValueFormat();

}  // namespace morvane
