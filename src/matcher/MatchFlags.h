// How a rule's find text matches, the same for every way of matching it (the
// plain search, the fast engine, the guarded standard library).
#pragma once

namespace morvane {

struct MatchFlags {
    bool matchCase = false;  // false: letters of every script match either case
    bool wholeWord = false;  // a match must have a word boundary on either side
    bool firstOnly = false;  // replace the first match only
};

}  // namespace morvane
