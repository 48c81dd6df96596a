// Text to the bytes of a file's encoding, without the mark: the conversion the
// text file writer puts each piece through.
#pragma once

#include <cstddef>
#include <string>

#include "text/CodePage.h"
#include "textfile/TextEncoding.h"

namespace morvane {

// The bytes of `count` units (one or more) in `encoding`, into `bytes`: the
// ANSI code page, UTF-8, or 16-bit units low or high byte first. In Ansi
// every character must be one the ANSI code page holds as itself
// (ToMultiByteExactly, NotHeld otherwise): a character written as its best
// fit or as "?" would change the file where no rule asked for it. Failed for
// a code outside the seven and for a conversion that gives no bytes.
Conversion EncodeUnits(const wchar_t* units, std::size_t count, TextEncoding encoding,
                       std::string& bytes);

}  // namespace morvane
