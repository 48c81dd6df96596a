#include "textfile/TextEncoding.h"

namespace morvane {

const unsigned char kUtf16LeMark[2] = {0xFF, 0xFE};
const unsigned char kUtf16BeMark[2] = {0xFE, 0xFF};
const unsigned char kUtf8Mark[3] = {0xEF, 0xBB, 0xBF};

std::size_t MarkLengthOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8Bom:
            return sizeof kUtf8Mark;
        case TextEncoding::Utf16LeBom:
            return sizeof kUtf16LeMark;
        case TextEncoding::Utf16BeBom:
            return sizeof kUtf16BeMark;
        default:
            return 0;
    }
}

const unsigned char* MarkOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8Bom:
            return kUtf8Mark;
        case TextEncoding::Utf16LeBom:
            return kUtf16LeMark;
        case TextEncoding::Utf16BeBom:
            return kUtf16BeMark;
        default:
            return nullptr;
    }
}

bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16LeBom || encoding == TextEncoding::Utf16Le ||
           encoding == TextEncoding::Utf16BeBom || encoding == TextEncoding::Utf16Be;
}

std::wstring EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Ansi:
            return L"ANSI";
        case TextEncoding::Utf8Bom:
            return L"UTF-8 with byte-order mark";
        case TextEncoding::Utf8:
            return L"UTF-8";
        case TextEncoding::Utf16LeBom:
            return L"UTF-16 LE with byte-order mark";
        case TextEncoding::Utf16Le:
            return L"UTF-16 LE";
        case TextEncoding::Utf16BeBom:
            return L"UTF-16 BE with byte-order mark";
        case TextEncoding::Utf16Be:
            return L"UTF-16 BE";
    }
    return L"encoding " + std::to_wstring(static_cast<int>(encoding));
}

}  // namespace morvane
