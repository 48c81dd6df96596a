// UTF-16 surrogates: a text is cut into pieces only where no pair would be
// split, since each half alone converts to a replacement character.
#pragma once

namespace morvane {

// Whether `unit` is the first half of a surrogate pair (U+D800 to U+DBFF).
// Only the low 16 bits count, as wchar_t has 32 bits natively.
inline bool IsHighSurrogate(wchar_t unit) {
    const unsigned u = static_cast<unsigned>(unit) & 0xFFFFu;
    return u >= 0xD800 && u <= 0xDBFF;
}

// Whether `unit` is the second half of a surrogate pair (U+DC00 to U+DFFF).
inline bool IsLowSurrogate(wchar_t unit) {
    const unsigned u = static_cast<unsigned>(unit) & 0xFFFFu;
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace morvane
