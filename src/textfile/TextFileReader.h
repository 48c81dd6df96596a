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
// with its content after the mark. Returns false, leaving `text` as it was,
// when the file cannot be opened, sized or read, and for a file of 4 GiB or
// more, whose content the 32-bit size would cut short. The update writes the
// text back in the same encoding, so content that would not come back byte for
// byte is not taken: UTF-8 without mark (a guess from the sample) whose whole
// content is not valid UTF-8 is read in the ANSI code page instead and
// `encoding` set to Ansi; otherwise (invalid UTF-8 after a mark, UTF-16 data of
// odd length, a failed conversion) the call returns false.
bool ReadTextFile(const std::wstring& path, TextEncoding& encoding, std::wstring& text);

// `count` bytes in `codePage` as text, converted by the system with flags 0:
// invalid input is replaced the system's way, zero bytes become U+0000 units.
// Empty for a null pointer, no bytes or a failed conversion.
std::wstring ToWide(const char* bytes, std::size_t count, UINT codePage);
std::wstring FromUtf8(const char* bytes, std::size_t count);

}  // namespace morvane
