// Stand-in code-page conversion (CP_UTF8 and an ANSI code page of
// Windows-1252, or of UTF-8 where a test sets it so) and IsTextUnicode, with
// the answers Windows gives.
#include <cstring>
#include <string>

#include "AnsiText.h"
#include "Utf8.h"
#include "standin/Faults.h"
#include "standin/Files.h"
#include "standin/FilesControl.h"

namespace standin::files {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Bytes 80..9F of Windows-1252; the five bytes it leaves undefined map to the
// control characters of the same value, as Windows does.
constexpr std::uint16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Without WC_NO_BEST_FIT_CHARS Windows writes letters of Latin Extended-A
// (U+0100..U+017F) that 1252 lacks as their base letter; '?' marks none.
constexpr char kBestFit0100[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKk?LlLlLl?"
    "?LlNnNnNn???OoOoOo??RrRrRrSsSsSs??TtTtTtUuUuUuUuUuUuWwYy?ZzZz???";

wchar_t Decode1252(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? static_cast<wchar_t>(kHigh1252[b - 0x80])
                                 : static_cast<wchar_t>(b);
}

// The 1252 byte of a unit; false when there is none and no best fit (or
// none is asked for).
bool Encode1252(std::uint32_t unit, bool bestFit, unsigned char& out) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        out = static_cast<unsigned char>(unit);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh1252[i] == unit) {
            out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    if (bestFit && unit >= 0x100 && unit <= 0x17F && kBestFit0100[unit - 0x100] != '?') {
        out = static_cast<unsigned char>(kBestFit0100[unit - 0x100]);
        return true;
    }
    return false;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// UTF-8 to UTF-16 with Windows' replacements: a stray or invalid lead byte is
// one U+FFFD; a lead whose second byte is out of range takes that byte into
// its U+FFFD; a sequence cut short by a non-continuation byte or by the end of
// the input is one U+FFFD for the bytes it had.
std::wstring DecodeUtf8(const unsigned char* in, std::size_t n, bool& invalid) {
    std::wstring out;
    invalid = false;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        }
        if (length == 0 || i + 1 >= n || !IsContinuation(in[i + 1])) {
            out += kReplacement;
            invalid = true;
            ++i;
            continue;
        }
        if (in[i + 1] < low || in[i + 1] > high) {
            out += kReplacement;
            invalid = true;
            i += 2;
            continue;
        }
        std::size_t have = 2;
        while (have < length && i + have < n && IsContinuation(in[i + have])) ++have;
        if (have < length) {
            out += kReplacement;
            invalid = true;
            i += have;
            continue;
        }
        std::uint32_t cp = b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (in[i + k] & 0x3F);
        AppendUtf16(out, cp);
        i += length;
    }
    return out;
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD (EF BF BD).
std::string EncodeUtf8(const wchar_t* in, std::size_t n, bool& invalid) {
    std::string out;
    invalid = false;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t cp = static_cast<std::uint32_t>(in[i]) & 0xFFFF;
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n &&
            (static_cast<std::uint32_t>(in[i + 1]) & 0xFFFF) >= 0xDC00 &&
            (static_cast<std::uint32_t>(in[i + 1]) & 0xFFFF) < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) +
                 ((static_cast<std::uint32_t>(in[i + 1]) & 0xFFFF) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = kReplacement;
            invalid = true;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Encode1252(const wchar_t* in, std::size_t n, bool bestFit, char defaultChar,
                       bool& usedDefault) {
    std::string out;
    usedDefault = false;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char b = 0;
        if (Encode1252(static_cast<std::uint32_t>(in[i]) & 0xFFFF, bestFit, b)) {
            out += static_cast<char>(b);
        } else {
            out += defaultChar;
            usedDefault = true;
        }
        // A surrogate pair is one character and gets one default character.
        const std::uint32_t u = static_cast<std::uint32_t>(in[i]) & 0xFFFF;
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < n &&
            (static_cast<std::uint32_t>(in[i + 1]) & 0xFFFF) >= 0xDC00 &&
            (static_cast<std::uint32_t>(in[i + 1]) & 0xFFFF) < 0xE000) {
            ++i;
        }
    }
    return out;
}

UINT& AnsiCodePage() {
    static UINT codePage = 1252;
    return codePage;
}

struct Registration {
    Registration() {
        standin::RegisterReset([] { AnsiCodePage() = 1252; });
    }
} registration;

// The code page a conversion asked for as CP_ACP or CP_THREAD_ACP (3) uses.
UINT Resolved(UINT codePage) {
    return codePage == CP_ACP || codePage == 3 ? AnsiCodePage() : codePage;
}

bool IsSupported(UINT codePage) { return codePage == 1252 || codePage == CP_UTF8; }

}  // namespace

std::wstring WideFromAnsi(const std::string& bytes) {
    std::wstring out;
    for (const char c : bytes) out += Decode1252(static_cast<unsigned char>(c));
    return out;
}

std::string AnsiFromWide(const std::wstring& text) {
    bool used = false;
    return Encode1252(text.data(), text.size(), true, '?', used);
}

}  // namespace standin::files

using namespace standin::files;

void standin::SetAnsiCodePage(UINT codePage) { AnsiCodePage() = codePage; }

UINT WINAPI GetACP() {
    standin::Enter("GetACP");
    return AnsiCodePage();
}

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
    if (standin::Enter("MultiByteToWideChar", std::to_wstring(CodePage) + L" " +
                                                  std::to_wstring(cbMultiByte) + L" " +
                                                  std::to_wstring(cchWideChar))) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (lpWideCharStr == nullptr && cchWideChar > 0) || !IsSupported(Resolved(CodePage))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::size_t n =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    std::wstring text;
    if (Resolved(CodePage) == CP_UTF8) {
        bool invalid = false;
        text = DecodeUtf8(in, n, invalid);
        if (invalid && (dwFlags & MB_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        text = WideFromAnsi(std::string(reinterpret_cast<const char*>(in), n));
    }
    if (cchWideChar == 0) return static_cast<int>(text.size());
    if (text.size() > static_cast<std::size_t>(cchWideChar)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), lpWideCharStr);
    return static_cast<int>(text.size());
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
    if (standin::Enter("WideCharToMultiByte", std::to_wstring(CodePage) + L" " +
                                                  std::to_wstring(cchWideChar) + L" " +
                                                  std::to_wstring(cbMultiByte))) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    const bool utf8 = Resolved(CodePage) == CP_UTF8;
    if (lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (lpMultiByteStr == nullptr && cbMultiByte > 0) || !IsSupported(Resolved(CodePage)) ||
        (utf8 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // UTF-8 takes no flag but WC_ERR_INVALID_CHARS, 1252 no flag but
    // WC_NO_BEST_FIT_CHARS.
    const DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if ((dwFlags & ~allowed) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    std::size_t n = static_cast<std::size_t>(cchWideChar);
    if (cchWideChar == -1) {
        n = 0;
        while (lpWideCharStr[n] != 0) ++n;
        ++n;
    }
    std::string bytes;
    if (utf8) {
        bool invalid = false;
        bytes = EncodeUtf8(lpWideCharStr, n, invalid);
        if (invalid && (dwFlags & WC_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        bool used = false;
        bytes = Encode1252(lpWideCharStr, n, (dwFlags & WC_NO_BEST_FIT_CHARS) == 0,
                           lpDefaultChar != nullptr ? *lpDefaultChar : '?', used);
        if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = used ? TRUE : FALSE;
    }
    if (cbMultiByte == 0) return static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<std::size_t>(cbMultiByte)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpMultiByteStr, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

// A small model of the system's statistical guess, fitted to the answers
// Windows gives: an odd length or a byte-swapped mark rules UTF-16 out, and so
// does a sample that is mostly zero units; a two-byte sample counts only when
// its first byte is zero. Otherwise a zero byte before the last one (not part
// of trailing zero padding) or a first unit of the form 00xx over at least half
// of the units that look like that says UTF-16.
BOOL WINAPI IsTextUnicode(const void* lpv, int iSize, LPINT lpiResult) {
    if (standin::Enter("IsTextUnicode", std::to_wstring(iSize))) {
        if (lpiResult != nullptr) *lpiResult = 0;
        return FALSE;
    }
    const INT tests = lpiResult != nullptr ? *lpiResult : 0xFFFF;
    INT found = 0;
    const unsigned char* b = static_cast<const unsigned char*>(lpv);
    const std::size_t n = iSize > 0 && lpv != nullptr ? static_cast<std::size_t>(iSize) : 0;
    if (n < 2) {
        if (lpiResult != nullptr) *lpiResult = 0;
        return FALSE;
    }
    if (n % 2 == 1) found |= IS_TEXT_UNICODE_ODD_LENGTH;
    if (b[0] == 0xFF && b[1] == 0xFE) found |= IS_TEXT_UNICODE_SIGNATURE;
    if (b[0] == 0xFE && b[1] == 0xFF) found |= IS_TEXT_UNICODE_REVERSE_SIGNATURE;
    const std::size_t units = n / 2;
    std::size_t zeroUnits = 0, asciiUnits = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        if (b[i] == 0 && b[i + 1] == 0) ++zeroUnits;
        if (b[i] != 0 && b[i + 1] == 0) ++asciiUnits;
    }
    if (zeroUnits * 2 > units) found |= IS_TEXT_UNICODE_REVERSE_CONTROLS;
    std::size_t end = n;
    while (end > 0 && b[end - 1] == 0) --end;
    if (n == 2) {
        if (b[0] == 0) found |= IS_TEXT_UNICODE_NULL_BYTES;
    } else {
        for (std::size_t i = 0; i + 1 < n && i < end; ++i) {
            if (b[i] == 0) {
                found |= IS_TEXT_UNICODE_NULL_BYTES;
                break;
            }
        }
        if (b[0] != 0 && b[1] == 0 && asciiUnits * 2 >= units) found |= IS_TEXT_UNICODE_STATISTICS;
    }
    found &= tests;
    if (lpiResult != nullptr) *lpiResult = found;
    const INT against = IS_TEXT_UNICODE_ODD_LENGTH | IS_TEXT_UNICODE_REVERSE_SIGNATURE |
                        IS_TEXT_UNICODE_REVERSE_CONTROLS;
    const INT for_ =
        IS_TEXT_UNICODE_SIGNATURE | IS_TEXT_UNICODE_STATISTICS | IS_TEXT_UNICODE_NULL_BYTES;
    return (found & against) == 0 && (found & for_) != 0 ? TRUE : FALSE;
}
