// Whether a text decoded from a file's bytes comes back as those very bytes
// when it is written in the same encoding. Decoding is not always lossless
// (invalid UTF-8 past the detection sample, odd-length UTF-16, bytes that a
// double-byte code page does not map back), and a file whose text a rule
// changed must not be altered in the parts no rule touched.
#pragma once

#include <cstddef>
#include <string>

#include "textfile/TextEncoding.h"

namespace morvane {

// True when `text` encoded in `encoding` (the writer's payload, without the
// mark) is exactly the `count` bytes at `bytes`. False for a code outside the
// seven, and when a conversion fails. Works on the bytes and the text in
// place: it holds no encoded copy of the whole text, only a piece at a time.
bool RoundTrips(const unsigned char* bytes, std::size_t count, TextEncoding encoding,
                const std::wstring& text);
// The same for the `length` units at `units`: a file read a piece at a time
// is checked a piece at a time, each piece's bytes against its own units.
bool RoundTrips(const unsigned char* bytes, std::size_t count, TextEncoding encoding,
                const wchar_t* units, std::size_t length);

}  // namespace morvane
