#include "text/CodePage.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "text/VectorText.h"

namespace morvane {
namespace {

// A run of ASCII at least this long inside other text is converted here, a
// vector at a time, instead of by the system; shorter runs go to the system
// with the text around them. A call costs about as much as the system's
// conversion of a few thousand bytes (Wine), so a text with a letter beyond
// ASCII on every line is not cut into a call per line; a text of ASCII alone
// takes no call at all.
constexpr std::size_t kOwnRun = 4096;

// ASCII bytes (units) a part the system converts keeps past the last other
// one: the most continuation bytes a UTF-8 sequence can want. A decoder may
// take a sequence that the input's end cuts short as running up to that end
// (Wine does, dropping the ASCII bytes in it), where in the middle of the
// text it ends the sequence at the first ASCII byte; with three of them kept
// the sequence ends inside the part, as it does in the whole text.
constexpr std::size_t kKeptAscii = 3;
static_assert(kOwnRun > kKeptAscii, "a long run keeps part of itself for the system");

// Every code page the system uses for ANSI text, and UTF-8, gives a byte
// below 0x80 that begins a character as that one unit, and a unit below 0x80
// as that one byte; and no character goes on past a byte or unit below 0x80
// (no lead byte of a double-byte code page, nor any part of a UTF-8
// sequence, lies below 0x80, though the second byte of a double-byte
// character may; a unit outside a surrogate pair converts on its own). So a
// text converts as its parts do when it is cut right after such a byte or
// unit, and the bytes after it begin characters. Where the part the system
// converts, from `at`, ends: kKeptAscii bytes (units) into the next kOwnRun
// ASCII bytes (units) in a row, or at `count`.
template <typename Unit, typename AsciiAtStart>
std::size_t SystemPartEnd(const Unit* text, std::size_t count, std::size_t at,
                          AsciiAtStart asciiAtStart) {
    for (std::size_t i = at; i < count;) {
        if (static_cast<unsigned long>(text[i]) >= 0x80) {
            ++i;
            continue;
        }
        const std::size_t run = asciiAtStart(text + i, count - i);
        if (run >= kOwnRun) return i + kKeptAscii;
        i += run;
    }
    return count;
}

// Appends the system's conversion of `count` bytes (1 to INT_MAX) to `text`,
// with one call: no code page gives more units than bytes, so room for as
// many units as bytes always does.
bool AppendWideBySystem(const char* bytes, std::size_t count, UINT codePage, std::wstring& text) {
    const std::size_t old = text.size();
    const int length = static_cast<int>(count);
    text.resize(old + count);
    const int converted = ::MultiByteToWideChar(codePage, 0, bytes, length, &text[old], length);
    if (converted <= 0) {
        text.resize(old);
        return false;
    }
    text.resize(old + static_cast<std::size_t>(converted));
    return true;
}

// Appends the system's conversion of `count` units (1 to INT_MAX / 3) to
// `bytes`, with one call into room for three bytes a unit, the most that
// UTF-8 or any ANSI code page gives.
bool AppendMultiByteBySystem(const wchar_t* units, std::size_t count, UINT codePage,
                             std::string& bytes) {
    if (count > static_cast<std::size_t>(INT_MAX / 3)) return false;
    const std::size_t old = bytes.size();
    const int room = static_cast<int>(count * 3);
    bytes.resize(old + count * 3);
    const int converted = ::WideCharToMultiByte(codePage, 0, units, static_cast<int>(count),
                                                &bytes[old], room, nullptr, nullptr);
    if (converted <= 0) {
        bytes.resize(old);
        return false;
    }
    bytes.resize(old + static_cast<std::size_t>(converted));
    return true;
}

}  // namespace

bool AppendWide(const char* chars, std::size_t count, UINT codePage, std::wstring& text) {
    if (count > static_cast<std::size_t>(INT_MAX)) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(chars);
    const std::size_t old = text.size();
    for (std::size_t at = 0; at < count;) {
        const std::size_t ascii = AsciiBytesAtStart(bytes + at, count - at);
        if (ascii > 0) {
            const std::size_t end = text.size();
            text.resize(end + ascii);
            WidenAscii(bytes + at, ascii, &text[end]);
            at += ascii;
            continue;
        }
        const std::size_t partEnd = SystemPartEnd(
            bytes, count, at,
            [](const unsigned char* b, std::size_t n) { return AsciiBytesAtStart(b, n); });
        if (!AppendWideBySystem(chars + at, partEnd - at, codePage, text)) {
            text.resize(old);
            return false;
        }
        at = partEnd;
    }
    return true;
}

std::wstring ToWide(const char* bytes, std::size_t count, UINT codePage) {
    if (bytes == nullptr || count == 0 || count > static_cast<std::size_t>(INT_MAX)) {
        return std::wstring();
    }
    // Converted straight into the text, so that a large file's text is held
    // once, not once in a buffer and again in the text.
    std::wstring text;
    text.reserve(count);
    if (!AppendWide(bytes, count, codePage, text)) return std::wstring();
    return text;
}

std::string ToMultiByte(const wchar_t* units, std::size_t count, UINT codePage) {
    if (units == nullptr || count == 0 || count > static_cast<std::size_t>(INT_MAX)) {
        return std::string();
    }
    // Converted straight into the result: a large text's bytes are held once.
    std::string bytes;
    bytes.reserve(count);
    for (std::size_t at = 0; at < count;) {
        const std::size_t ascii = AsciiUnitsAtStart(units + at, count - at);
        if (ascii > 0) {
            const std::size_t end = bytes.size();
            bytes.resize(end + ascii);
            NarrowAscii(units + at, ascii, reinterpret_cast<unsigned char*>(&bytes[end]));
            at += ascii;
            continue;
        }
        const std::size_t partEnd =
            SystemPartEnd(units, count, at,
                          [](const wchar_t* u, std::size_t n) { return AsciiUnitsAtStart(u, n); });
        if (!AppendMultiByteBySystem(units + at, partEnd - at, codePage, bytes)) {
            return std::string();
        }
        at = partEnd;
    }
    return bytes;
}

std::string ToUtf8(const std::wstring& text) {
    return ToMultiByte(text.data(), text.size(), CP_UTF8);
}

namespace {

// Code pages whose conversion must be asked with flags 0 and no used-default
// flag: symbol, the ISO-2022 and ISCII families among 50000 to 59999, UTF-7
// and UTF-8.
bool RefusesExactFlags(UINT codePage) {
    const UINT actual = codePage == CP_ACP ? ::GetACP() : codePage;
    return actual == 42 || (actual >= 50000 && actual <= 59999) || actual == 65000 ||
           actual == 65001;
}

// WideCharToMultiByte with WC_NO_BEST_FIT_CHARS and the used-default flag,
// into `out` (null: the size query). Answers its result; `usedDefault` tells
// whether a character had no byte of its own.
int ConvertWithoutBestFit(const wchar_t* units, int length, UINT codePage, char* out, int size,
                          bool& usedDefault) {
    BOOL used = FALSE;
    const int result = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units, length, out,
                                             size, nullptr, &used);
    usedDefault = used != FALSE;
    return result;
}

Conversion ByRoundTrip(const wchar_t* units, std::size_t count, UINT codePage, std::string& bytes) {
    std::string converted = ToMultiByte(units, count, codePage);
    if (converted.empty()) return Conversion::Failed;
    const std::wstring back = ToWide(converted.data(), converted.size(), codePage);
    if (back.size() != count || back.compare(0, count, units, count) != 0) {
        return Conversion::NotHeld;
    }
    bytes = std::move(converted);
    return Conversion::Exact;
}

}  // namespace

Conversion ToMultiByteExactly(const wchar_t* units, std::size_t count, UINT codePage,
                              std::string& bytes) {
    if (units == nullptr || count == 0 || count > static_cast<std::size_t>(INT_MAX)) {
        return Conversion::Failed;
    }
    if (RefusesExactFlags(codePage)) return ByRoundTrip(units, count, codePage, bytes);
    const int length = static_cast<int>(count);
    bool usedDefault = false;
    const int needed = ConvertWithoutBestFit(units, length, codePage, nullptr, 0, usedDefault);
    if (needed <= 0) {
        const DWORD error = ::GetLastError();
        // A code page this list does not know to refuse the flags.
        if (error == ERROR_INVALID_FLAGS || error == ERROR_INVALID_PARAMETER) {
            return ByRoundTrip(units, count, codePage, bytes);
        }
        return Conversion::Failed;
    }
    if (usedDefault) return Conversion::NotHeld;
    std::string converted(static_cast<std::size_t>(needed), '\0');
    const int written =
        ConvertWithoutBestFit(units, length, codePage, &converted[0], needed, usedDefault);
    if (written <= 0) return Conversion::Failed;
    if (usedDefault) return Conversion::NotHeld;
    converted.resize(static_cast<std::size_t>(std::min(written, needed)));
    bytes = std::move(converted);
    return Conversion::Exact;
}

}  // namespace morvane
