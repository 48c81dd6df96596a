// How the merge by value reads and gives back the values of an XML document
// that XML path rules changed. A path's value is what each element it
// selects holds there, in document order and as written: the attribute's
// value (or its absence) for a path that names an attribute, the element's
// content (or its being empty) otherwise. It is given back unit for unit;
// attributes and elements the installation added go, an attribute it
// deleted comes back. An element the installation deleted, or a path that
// selects another number of elements than in the original, cannot be given
// back (a conflict).
#pragma once

#include "merge/ValueMerge.h"

namespace morvane {

// The paths given to MergeValues with it are XML paths.
const ValueFormat& XmlValueFormat();

}  // namespace morvane
