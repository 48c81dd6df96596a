/*
 * Splits a JSON Pointer into unescaped tokens, then walks a parsed document along them. Parsing
 * and walking are separate, so the same tokens can lead to a value or, with a smaller count, to
 * its parent. The walk goes from child to sibling by index and stops at the first token that finds
 * nothing.
 */
#include "structured/JsonPointer.h"

#include "structured/StructuredFailure.h"

namespace morvane {

namespace {

// The child of `container` that `token` names, or kNoJsonValue.
std::size_t ChildNamed(const JsonDocument& document, std::size_t container,
                       const std::wstring& token) {
    const std::vector<JsonValue>& values = document.Values();
    const JsonValue& parent = values[container];
    if (parent.kind == JsonKind::Object) {
        std::size_t found = kNoJsonValue;
        for (std::size_t child = parent.firstChild; child != kNoJsonValue;
             child = values[child].nextSibling) {
            // The loop runs on after a match, which is what lets a later duplicate key win.
            if (document.KeyOf(values[child]) == token) found = child;
        }
        return found;
    }
    // Nine digits give at most 999999999, which fits a 32-bit size_t, so the sum below cannot
    // overflow; "-" is turned away by the digit check.
    if (parent.kind != JsonKind::Array || token.empty() || token.size() > 9) return kNoJsonValue;
    if (token.size() > 1 && token[0] == L'0') return kNoJsonValue;
    std::size_t index = 0;
    for (const wchar_t c : token) {
        if (c < L'0' || c > L'9') return kNoJsonValue;
        index = index * 10 + (c - L'0');
    }
    std::size_t child = parent.firstChild;
    for (std::size_t i = 0; i < index && child != kNoJsonValue; ++i)
        child = values[child].nextSibling;
    return child;
}

}  // namespace

std::vector<std::wstring> ParseJsonPointer(const std::wstring& pointer) {
    std::vector<std::wstring> tokens;
    if (pointer.empty()) return tokens;
    if (pointer[0] != L'/') {
        throw StructuredFailure{StructuredFault::InvalidPath, 0,
                                L"a JSON Pointer must be empty or begin with '/'"};
    }
    // One pass keeps escapes from being decoded twice: "~01" gives '~' and then a plain '1', not
    // '/'. The check above ensures that a token exists before back() is used.
    for (std::size_t i = 0; i < pointer.size(); ++i) {
        const wchar_t c = pointer[i];
        if (c == L'/') {
            tokens.emplace_back();
        } else if (c == L'~') {
            const wchar_t next = i + 1 < pointer.size() ? pointer[i + 1] : L'\0';
            if (next != L'0' && next != L'1') {
                throw StructuredFailure{StructuredFault::InvalidPath, i,
                                        L"'~' must be followed by 0 or 1 in a JSON Pointer"};
            }
            tokens.back() += next == L'0' ? L'~' : L'/';
            ++i;
        } else {
            tokens.back() += c;
        }
    }
    return tokens;
}

std::size_t FindJsonValue(const JsonDocument& document, const std::vector<std::wstring>& tokens,
                          std::size_t count) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < count && i < tokens.size() && at != kNoJsonValue; ++i) {
        at = ChildNamed(document, at, tokens[i]);
    }
    return at;
}

}  // namespace morvane
