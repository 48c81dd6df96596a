// What tests ask of a text file beside the reader and the writer: the encoding
// its first bytes tell, whether a text written back gives its bytes again, and
// the bytes the writer would write for a text.
#pragma once

#include <string>

#include "textfile/TextEncoding.h"

namespace morvane::test {

// The encoding DetectEncoding tells from the first 256 bytes of the file at
// `path` (opened without sharing). Ansi when it cannot be opened or read.
TextEncoding DetectFileEncoding(const std::wstring& path);

// Whether `text` written back in `encoding` (its mark, then its bytes) gives
// exactly the bytes the file at `path` holds now. False also when the file
// cannot be read.
bool WritesBackUnchanged(const std::wstring& path, TextEncoding encoding, const std::wstring& text);

// The bytes the text file writer writes after the mark for `text` in
// `encoding`; empty for an empty text, a code outside the seven, a failed
// conversion and a character the ANSI code page cannot hold (Ansi).
std::string EncodeText(const std::wstring& text, TextEncoding encoding);

}  // namespace morvane::test
