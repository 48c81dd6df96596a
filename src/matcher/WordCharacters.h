// Which code units are word characters for "\b" and "\w": those the classic
// locale's wide character-type facet calls alphanumeric, and the underscore,
// as the standard library's regular-expression traits decide it. The C
// runtime behind the facet decides the units beyond ASCII (glibc's "C"
// locale: none of them; the Windows runtime: the letters and digits of every
// script).
#pragma once

namespace morvane {

// Whether `c` is a word character. The facet is asked once per process for
// all 65,536 UTF-16 units, on first use; safe from any thread.
bool IsWordUnit(wchar_t c);

}  // namespace morvane
