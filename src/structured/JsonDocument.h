// A JSON document's text as a tokenizer of this system reads it: every
// value with where it sits, each object member's key, and the comma after
// each member or item. Comments ("//" to the line's end and "/* */"), which
// settings files such as appsettings.json carry, are read as whitespace.
// Nothing is copied: keys and strings are spans, decoded when asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

constexpr std::size_t kNoJsonValue = static_cast<std::size_t>(-1);

enum class JsonKind : std::uint8_t { Object, Array, String, Number, True, False, Null };

struct JsonValue {
    JsonKind kind = JsonKind::Null;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t parent = kNoJsonValue;
    std::size_t firstChild = kNoJsonValue;
    std::size_t lastChild = kNoJsonValue;
    std::size_t nextSibling = kNoJsonValue;
    std::size_t childCount = 0;
    // A member of an object: its key's span, quotes included.
    std::size_t keyStart = 0;
    std::size_t keyEnd = 0;
    // The comma after this member or item; kNoJsonValue for the last.
    std::size_t commaAfter = kNoJsonValue;
};

class JsonDocument {
  public:
    // Reads `text` (decoded, a leading U+FEFF allowed) as one JSON value
    // with comments allowed around and between its tokens. Raises
    // StructuredFailure: NotWellFormed with the offset of the first fault,
    // TooDeep past kMaxStructuredDepth. `text` must outlive the document and
    // stay as it is.
    explicit JsonDocument(const std::wstring& text);

    const std::wstring& Text() const { return text_; }
    // Values in document order; the root is 0.
    const std::vector<JsonValue>& Values() const { return values_; }
    // A string's (or a key's) span decoded.
    std::wstring DecodeString(std::size_t start, std::size_t end) const;
    std::wstring KeyOf(const JsonValue& member) const {
        return DecodeString(member.keyStart, member.keyEnd);
    }

  private:
    friend class JsonTokenizer;
    const std::wstring& text_;
    std::vector<JsonValue> values_;
};

// `value` as a JSON string, quotes included: '"', '\\' and the control
// characters escaped, everything else as it is.
std::wstring JsonStringOf(const std::wstring& value);

}  // namespace morvane
