// The stand-in's one mapping of letter case, shared by its services that
// compare names without regard to it, as the system's do.
#pragma once

namespace standin {

// The uppercase of `c`, as LCMapStringW maps it; logged as no call.
wchar_t UppercaseOf(wchar_t c);

}  // namespace standin
