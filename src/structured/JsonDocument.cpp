#include "structured/JsonDocument.h"

#include "structured/StructuredFailure.h"

#include <cwchar>

namespace morvane {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

class JsonTokenizer {
  public:
    explicit JsonTokenizer(JsonDocument& document)
        : doc_(document), text_(document.text_), size_(document.text_.size()) {}

    void Run() {
        if (size_ > 0 && text_[0] == 0xFEFF) at_ = 1;
        SkipSpace();
        ReadValue();
        SkipSpace();
        if (at_ < size_) Fail(at_, L"only one value may stand in a JSON document");
    }

  private:
    [[noreturn]] void Fail(std::size_t at, const wchar_t* reason,
                           StructuredFault fault = StructuredFault::NotWellFormed) const {
        throw StructuredFailure{fault, at, reason};
    }

    void SkipSpace() {
        for (;;) {
            while (at_ < size_ && IsSpace(text_[at_])) ++at_;
            if (at_ + 1 >= size_ || text_[at_] != L'/') return;
            if (text_[at_ + 1] == L'/') {
                while (at_ < size_ && text_[at_] != L'\n' && text_[at_] != L'\r') ++at_;
            } else if (text_[at_ + 1] == L'*') {
                const std::size_t close = text_.find(L"*/", at_ + 2);
                if (close == std::wstring::npos) Fail(at_, L"a comment does not end");
                at_ = close + 2;
            } else {
                return;
            }
        }
    }

    std::size_t Add(JsonKind kind, std::size_t parent) {
        JsonValue value;
        value.kind = kind;
        value.start = at_;
        value.parent = parent;
        const std::size_t index = doc_.values_.size();
        doc_.values_.push_back(value);
        if (parent != kNoJsonValue) {
            JsonValue& p = doc_.values_[parent];
            if (p.lastChild == kNoJsonValue) {
                p.firstChild = index;
            } else {
                doc_.values_[p.lastChild].nextSibling = index;
            }
            p.lastChild = index;
            ++p.childCount;
        }
        return index;
    }

    void ReadString() {
        const std::size_t start = at_++;
        for (;;) {
            if (at_ >= size_) Fail(start, L"a string does not end");
            const wchar_t c = text_[at_];
            if (c == L'"') break;
            if (c < 0x20) Fail(at_, L"a control character in a string");
            if (c == L'\\') {
                if (at_ + 1 >= size_) Fail(at_, L"a string does not end");
                const wchar_t e = text_[at_ + 1];
                if (e == L'u') {
                    const int unit = ReadHex(at_ + 2);
                    at_ += 6;
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        if (at_ + 1 >= size_ || text_[at_] != L'\\' || text_[at_ + 1] != L'u' ||
                            ReadHex(at_ + 2) < 0xDC00 || ReadHex(at_ + 2) > 0xDFFF) {
                            Fail(at_,
                                 L"a \\u escape of a high surrogate is not followed by a low one");
                        }
                        at_ += 6;
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        Fail(at_ - 6, L"a \\u escape of a lone low surrogate");
                    }
                    continue;
                }
                if (std::wcschr(L"\"\\/bfnrt", e) == nullptr || e == 0)
                    Fail(at_, L"an unknown escape in a string");
                at_ += 2;
                continue;
            }
            ++at_;
        }
        ++at_;
    }

    int ReadHex(std::size_t from) const {
        if (from + 4 > size_) Fail(from, L"a \\u escape needs four hex digits");
        int unit = 0;
        for (std::size_t i = from; i < from + 4; ++i) {
            const int digit = HexValue(text_[i]);
            if (digit < 0) Fail(i, L"a \\u escape needs four hex digits");
            unit = unit * 16 + digit;
        }
        return unit;
    }

    void ReadNumber() {
        const std::size_t start = at_;
        if (at_ < size_ && text_[at_] == L'-') ++at_;
        if (at_ >= size_ || !IsDigit(text_[at_])) Fail(start, L"a malformed number");
        if (text_[at_] == L'0') {
            ++at_;
        } else {
            while (at_ < size_ && IsDigit(text_[at_])) ++at_;
        }
        if (at_ < size_ && text_[at_] == L'.') {
            ++at_;
            if (at_ >= size_ || !IsDigit(text_[at_])) Fail(start, L"a malformed number");
            while (at_ < size_ && IsDigit(text_[at_])) ++at_;
        }
        if (at_ < size_ && (text_[at_] == L'e' || text_[at_] == L'E')) {
            ++at_;
            if (at_ < size_ && (text_[at_] == L'+' || text_[at_] == L'-')) ++at_;
            if (at_ >= size_ || !IsDigit(text_[at_])) Fail(start, L"a malformed number");
            while (at_ < size_ && IsDigit(text_[at_])) ++at_;
        }
    }

    void ReadWord(const wchar_t* word) {
        const std::size_t length = std::wcslen(word);
        if (text_.compare(at_, length, word) != 0) Fail(at_, L"a value was expected");
        at_ += length;
    }

    // One value and everything in it, without recursion: a stack of the
    // open objects and arrays.
    void ReadValue() {
        std::vector<std::size_t> open;
        for (;;) {
            if (at_ >= size_) Fail(at_, L"a value was expected");
            const std::size_t parent = open.empty() ? kNoJsonValue : open.back();
            std::size_t keyStart = 0;
            std::size_t keyEnd = 0;
            if (parent != kNoJsonValue && doc_.values_[parent].kind == JsonKind::Object) {
                if (text_[at_] != L'"') Fail(at_, L"a member's key must be a string");
                keyStart = at_;
                ReadString();
                keyEnd = at_;
                SkipSpace();
                if (at_ >= size_ || text_[at_] != L':') Fail(at_, L"':' was expected after a key");
                ++at_;
                SkipSpace();
                if (at_ >= size_) Fail(at_, L"a value was expected");
            }
            const wchar_t c = text_[at_];
            std::size_t index = kNoJsonValue;
            if (c == L'{' || c == L'[') {
                if (open.size() >= kMaxStructuredDepth) {
                    Fail(at_, L"objects and arrays nest too deep", StructuredFault::TooDeep);
                }
                index = Add(c == L'{' ? JsonKind::Object : JsonKind::Array, parent);
                doc_.values_[index].keyStart = keyStart;
                doc_.values_[index].keyEnd = keyEnd;
                ++at_;
                SkipSpace();
                const wchar_t close = c == L'{' ? L'}' : L']';
                if (at_ < size_ && text_[at_] == close) {
                    ++at_;
                    doc_.values_[index].end = at_;
                } else {
                    open.push_back(index);
                    continue;
                }
            } else {
                JsonKind kind = JsonKind::Null;
                if (c == L'"') {
                    kind = JsonKind::String;
                } else if (c == L'-' || IsDigit(c)) {
                    kind = JsonKind::Number;
                } else if (c == L't') {
                    kind = JsonKind::True;
                } else if (c == L'f') {
                    kind = JsonKind::False;
                } else if (c != L'n') {
                    Fail(at_, L"a value was expected");
                }
                index = Add(kind, parent);
                doc_.values_[index].keyStart = keyStart;
                doc_.values_[index].keyEnd = keyEnd;
                switch (kind) {
                    case JsonKind::String:
                        ReadString();
                        break;
                    case JsonKind::Number:
                        ReadNumber();
                        break;
                    case JsonKind::True:
                        ReadWord(L"true");
                        break;
                    case JsonKind::False:
                        ReadWord(L"false");
                        break;
                    default:
                        ReadWord(L"null");
                        break;
                }
                doc_.values_[index].end = at_;
            }
            // After a value: a comma and the next one, or the close of each
            // container that ends here.
            for (;;) {
                if (open.empty()) return;
                SkipSpace();
                if (at_ >= size_)
                    Fail(doc_.values_[open.back()].start, L"an object or array does not end");
                JsonValue& container = doc_.values_[open.back()];
                const wchar_t close = container.kind == JsonKind::Object ? L'}' : L']';
                if (text_[at_] == L',') {
                    doc_.values_[container.lastChild].commaAfter = at_;
                    ++at_;
                    SkipSpace();
                    break;
                }
                if (text_[at_] != close) {
                    Fail(at_, container.kind == JsonKind::Object ? L"',' or '}' was expected"
                                                                 : L"',' or ']' was expected");
                }
                ++at_;
                container.end = at_;
                open.pop_back();
            }
        }
    }

    JsonDocument& doc_;
    const std::wstring& text_;
    const std::size_t size_;
    std::size_t at_ = 0;
};

JsonDocument::JsonDocument(const std::wstring& text) : text_(text) {
    JsonTokenizer tokenizer(*this);
    tokenizer.Run();
}

std::wstring JsonDocument::DecodeString(std::size_t start, std::size_t end) const {
    std::wstring out;
    for (std::size_t i = start + 1; i + 1 < end; ++i) {
        const wchar_t c = text_[i];
        if (c != L'\\') {
            out += c;
            continue;
        }
        const wchar_t e = text_[++i];
        switch (e) {
            case L'b':
                out += L'\b';
                break;
            case L'f':
                out += L'\f';
                break;
            case L'n':
                out += L'\n';
                break;
            case L'r':
                out += L'\r';
                break;
            case L't':
                out += L'\t';
                break;
            case L'u': {
                int unit = 0;
                for (std::size_t k = i + 1; k < i + 5; ++k) unit = unit * 16 + HexValue(text_[k]);
                out += static_cast<wchar_t>(unit);
                i += 4;
                break;
            }
            default:
                out += e;
        }
    }
    return out;
}

std::wstring JsonStringOf(const std::wstring& value) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring out = L"\"";
    out.reserve(value.size() + 2);
    for (const wchar_t c : value) {
        switch (c) {
            case L'"':
                out += L"\\\"";
                break;
            case L'\\':
                out += L"\\\\";
                break;
            case L'\b':
                out += L"\\b";
                break;
            case L'\f':
                out += L"\\f";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\r':
                out += L"\\r";
                break;
            case L'\t':
                out += L"\\t";
                break;
            default:
                if (c < 0x20) {
                    out += L"\\u00";
                    out += kHex[(c >> 4) & 0xF];
                    out += kHex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += L'"';
    return out;
}

}  // namespace morvane
