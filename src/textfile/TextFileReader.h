// Reading a whole text file in its own encoding, and the conversion of bytes
// in a code page to text.
#pragma once

#include <cstddef>
#include <string>

#include "filesystem/Win32Api.h"
#include "textfile/TextEncoding.h"

namespace morvane {

// Sets `encoding` to the file's detected encoding (always, even when the read
// then fails), then reads the whole file without sharing and replaces `text`
// with its content after the mark, decoded the encoding's way (invalid input
// replaced as the system converts it; odd-length UTF-16 data ends in a unit of
// its last byte). Returns false, leaving `text` as it was, when the file
// cannot be opened, sized or read, when its bytes convert to no text, and for
// a file of 4 GiB or more, whose content the 32-bit size would cut short.
bool ReadTextFile(const std::wstring& path, TextEncoding& encoding, std::wstring& text);

// Whether `text` written back in `encoding` (its mark, then its bytes) gives
// exactly the bytes the file at `path` holds now. Decoding is not always
// lossless (invalid UTF-8 past the detection sample, odd-length UTF-16, bytes
// a double-byte code page does not map back), so a file whose text was changed
// is checked before it is written. False also when the file cannot be read.
bool WritesBackUnchanged(const std::wstring& path, TextEncoding encoding, const std::wstring& text);

// `count` bytes in `codePage` as text, converted by the system with flags 0:
// invalid input is replaced the system's way, zero bytes become U+0000 units.
// Empty for a null pointer, no bytes or a failed conversion.
std::wstring ToWide(const char* bytes, std::size_t count, UINT codePage);
std::wstring FromUtf8(const char* bytes, std::size_t count);

}  // namespace morvane
