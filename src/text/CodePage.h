// Text to and from bytes in a code page, converted by the system. No file
// I/O: the text file reader and writer, the directory search and the tool
// all convert through here.
#pragma once

#include <cstddef>
#include <string>

#include "text/CodePageApi.h"

namespace morvane {

// `count` bytes in `codePage` as text, converted by the system with flags 0:
// invalid input is replaced the system's way, zero bytes become U+0000 units.
// Empty for a null pointer, no bytes or a failed conversion.
std::wstring ToWide(const char* bytes, std::size_t count, UINT codePage);

// The same conversion appended to `text`; false, with `text` as it was, when
// it fails. Runs of ASCII are converted here a vector at a time, the rest by
// the system, with the same result.
bool AppendWide(const char* bytes, std::size_t count, UINT codePage, std::wstring& text);

// `count` units as bytes in `codePage`, converted by the system with flags 0
// and no default character: a character the code page lacks becomes that code
// page's default character, U+0000 units become zero bytes. Empty for a null
// pointer, no units or a failed conversion. Runs of ASCII are converted here
// a vector at a time, the rest by the system, with the same result.
std::string ToMultiByte(const wchar_t* units, std::size_t count, UINT codePage);
std::string ToUtf8(const std::wstring& text);

// How a conversion of text into a code page came out.
enum class Conversion {
    Exact,    // every character became itself
    NotHeld,  // a character the code page cannot hold: no best fit, no default
    Failed,   // the system refused the conversion
};

// `count` units (one or more) as bytes in `codePage` that give the same units
// back, into `bytes` (replaced only on Exact). Where the code page takes them
// the system is asked for WC_NO_BEST_FIT_CHARS and the used-default flag, so
// that "\u0416" is not written as "?" nor "\u0100" as "A". Code pages that
// refuse those flags (42, 50000 to 59999, 65000, 65001, which CP_ACP can be
// too), and any that the system refuses them for, are converted with flags 0
// and the bytes converted back and compared. Failed also for a null pointer,
// no units or more than INT_MAX of them.
Conversion ToMultiByteExactly(const wchar_t* units, std::size_t count, UINT codePage,
                              std::string& bytes);

}  // namespace morvane
