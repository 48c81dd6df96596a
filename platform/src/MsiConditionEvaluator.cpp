#include "MsiConditionEvaluator.h"

#include <cstdlib>
#include <cwctype>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace standin::msi {
namespace {

struct SyntaxError : std::runtime_error {
    SyntaxError() : std::runtime_error("condition syntax") {}
};

enum class TokenKind { Name, Literal, Integer, Symbol, Operator, Open, Close, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::wstring text;  // name, literal body, digits, sigil or operator
};

bool IsNameStart(wchar_t c) { return std::iswalpha(c) || c == L'_'; }
bool IsNameChar(wchar_t c) { return std::iswalnum(c) || c == L'_' || c == L'.'; }

std::wstring Upper(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(c));
    return out;
}

std::vector<Token> Tokenize(const std::wstring& text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (std::iswspace(c)) {
            ++i;
        } else if (c == L'(' || c == L')') {
            tokens.push_back({c == L'(' ? TokenKind::Open : TokenKind::Close, std::wstring(1, c)});
            ++i;
        } else if (c == L'"') {
            const std::size_t close = text.find(L'"', i + 1);
            if (close == std::wstring::npos) throw SyntaxError();
            tokens.push_back({TokenKind::Literal, text.substr(i + 1, close - i - 1)});
            i = close + 1;
        } else if (std::iswdigit(c) ||
                   (c == L'-' && i + 1 < text.size() && std::iswdigit(text[i + 1]))) {
            std::size_t end = i + 1;
            while (end < text.size() && std::iswdigit(text[end])) ++end;
            tokens.push_back({TokenKind::Integer, text.substr(i, end - i)});
            i = end;
        } else if (IsNameStart(c)) {
            std::size_t end = i + 1;
            while (end < text.size() && IsNameChar(text[end])) ++end;
            tokens.push_back({TokenKind::Name, text.substr(i, end - i)});
            i = end;
        } else if (c == L'?' || c == L'$' || c == L'&' || c == L'!' || c == L'%') {
            tokens.push_back({TokenKind::Symbol, std::wstring(1, c)});
            ++i;
        } else {
            std::wstring op;
            if (c == L'~') op += text[i++];
            static const wchar_t* const kOperators[] = {L"<>", L">=", L"<=", L"><", L"<<",
                                                        L">>", L"=",  L"<",  L">"};
            bool found = false;
            for (const wchar_t* candidate : kOperators) {
                const std::wstring o = candidate;
                if (text.compare(i, o.size(), o) == 0) {
                    op += o;
                    i += o.size();
                    found = true;
                    break;
                }
            }
            if (!found) throw SyntaxError();
            tokens.push_back({TokenKind::Operator, op});
        }
    }
    tokens.push_back({TokenKind::End, L""});
    return tokens;
}

// A value of a condition. Integers are integer literals and component
// states; texts are literals and null values; property values are texts that
// count as integers where a comparison allows it.
struct Value {
    enum class Kind { Integer, Literal, Property };
    Kind kind = Kind::Literal;
    long long integer = 0;
    std::wstring text;

    // A value standing alone: an integer when it is not zero, a text when it
    // is not empty (so a property holding "0" is true).
    bool Truth() const { return kind == Kind::Integer ? integer != 0 : !text.empty(); }
};

// A property value or literal that reads as a 32-bit integer: an optional
// minus sign and digits, nothing else.
std::optional<long long> AsInteger(const std::wstring& text) {
    const std::size_t start = (!text.empty() && text[0] == L'-') ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    long long value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (!std::iswdigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - L'0');
        if (value > std::numeric_limits<int>::max() + 1LL) return std::nullopt;
    }
    if (start == 1) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return value;
}

// An integer literal; digits beyond any sensible range are clamped rather
// than refused.
long long LiteralInteger(const std::wstring& digits) {
    const bool negative = digits[0] == L'-';
    long long value = 0;
    for (std::size_t i = negative ? 1 : 0; i < digits.size(); ++i) {
        if (value < (1LL << 40)) value = value * 10 + (digits[i] - L'0');
    }
    return negative ? -value : value;
}

Value MakeValue(Value::Kind kind, const std::wstring& text, long long integer = 0) {
    Value v;
    v.kind = kind;
    v.text = text;
    v.integer = integer;
    return v;
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The six operators that compare numbers and texts alike; none for the
// others, whose meaning depends on the type.
template <typename T>
std::optional<bool> CompareOrdered(const T& a, const std::wstring& o, const T& b) {
    if (o == L"=") return a == b;
    if (o == L"<>") return a != b;
    if (o == L"<") return a < b;
    if (o == L">") return a > b;
    if (o == L"<=") return a <= b;
    if (o == L">=") return a >= b;
    return std::nullopt;
}

bool CompareIntegers(long long a, const std::wstring& o, long long b) {
    if (const std::optional<bool> ordered = CompareOrdered(a, o, b)) return *ordered;
    const auto ua = static_cast<unsigned long long>(a) & 0xFFFFFFFFull;
    if (o == L"><") return (ua & static_cast<unsigned long long>(b)) != 0;
    if (o == L"<<") return static_cast<long long>(ua >> 16) == b;
    return static_cast<long long>(ua & 0xFFFFu) == b;  // >>
}

bool CompareTexts(const std::wstring& a, const std::wstring& o, const std::wstring& b) {
    if (const std::optional<bool> ordered = CompareOrdered(a, o, b)) return *ordered;
    // Nothing is found in an empty text, not even the empty text.
    if (a.empty()) return false;
    if (o == L"><") return a.find(b) != std::wstring::npos;
    if (o == L"<<") return a.compare(0, b.size(), b) == 0;
    return EndsWith(a, b);  // >>
}

// Integers compare as integers. A property value compares as an integer with
// an integer, and with a property or literal, when both read as integers;
// otherwise texts compare as texts. An integer and a text (a literal, or a
// property value that is no integer) are never equal, nor in any order.
bool Compare(const Value& left, const std::wstring& op, const Value& right) {
    const bool ignoreCase = !op.empty() && op[0] == L'~';
    const std::wstring o = ignoreCase ? op.substr(1) : op;
    const auto integerOf = [](const Value& v, const Value& other) -> std::optional<long long> {
        if (v.kind == Value::Kind::Integer) return v.integer;
        if (v.kind == Value::Kind::Property || other.kind == Value::Kind::Property) {
            return AsInteger(v.text);
        }
        return std::nullopt;
    };
    const bool leftIsText = left.kind != Value::Kind::Integer;
    const bool rightIsText = right.kind != Value::Kind::Integer;
    if (left.kind == Value::Kind::Integer || right.kind == Value::Kind::Integer ||
        left.kind == Value::Kind::Property || right.kind == Value::Kind::Property) {
        const auto a = integerOf(left, right);
        const auto b = integerOf(right, left);
        if (a && b) return CompareIntegers(*a, o, *b);
        if (!leftIsText || !rightIsText) return o == L"<>";
    }
    if (ignoreCase) return CompareTexts(Upper(left.text), o, Upper(right.text));
    return CompareTexts(left.text, o, right.text);
}

class Parser {
  public:
    Parser(std::vector<Token> tokens, const ConditionContext& context)
        : tokens_(std::move(tokens)), context_(context) {}

    bool Run() {
        const bool result = Imp();
        if (Peek().kind != TokenKind::End) throw SyntaxError();
        return result;
    }

  private:
    const Token& Peek() const { return tokens_[position_]; }
    Token Take() {
        const Token t = tokens_[position_];
        if (t.kind != TokenKind::End) ++position_;
        return t;
    }
    bool TakeKeyword(const wchar_t* keyword) {
        if (Peek().kind == TokenKind::Name && Upper(Peek().text) == keyword) {
            ++position_;
            return true;
        }
        return false;
    }
    static bool IsKeyword(const std::wstring& name) {
        const std::wstring u = Upper(name);
        return u == L"NOT" || u == L"AND" || u == L"OR" || u == L"XOR" || u == L"EQV" ||
               u == L"IMP";
    }

    // Every operand is evaluated (no short cut), so a syntax error anywhere in
    // the text is found.
    bool Imp() {
        bool left = Eqv();
        while (TakeKeyword(L"IMP")) {
            const bool right = Eqv();
            left = !left || right;
        }
        return left;
    }
    bool Eqv() {
        bool left = Xor();
        while (TakeKeyword(L"EQV")) left = (left == Xor());
        return left;
    }
    bool Xor() {
        bool left = Or();
        while (TakeKeyword(L"XOR")) left = (left != Or());
        return left;
    }
    bool Or() {
        bool left = And();
        while (TakeKeyword(L"OR")) {
            const bool right = And();
            left = left || right;
        }
        return left;
    }
    bool And() {
        bool left = Not();
        while (TakeKeyword(L"AND")) {
            const bool right = Not();
            left = left && right;
        }
        return left;
    }
    bool Not() {
        if (TakeKeyword(L"NOT")) return !Not();
        return Primary();
    }
    bool Primary() {
        if (Peek().kind == TokenKind::Open) {
            Take();
            const bool inner = Imp();
            if (Take().kind != TokenKind::Close) throw SyntaxError();
            return inner;
        }
        const Value left = Operand();
        if (Peek().kind != TokenKind::Operator) return left.Truth();
        const std::wstring op = Take().text;
        const Value right = Operand();
        return Compare(left, op, right);
    }
    Value Operand() {
        const Token t = Take();
        switch (t.kind) {
            case TokenKind::Literal:
                return MakeValue(Value::Kind::Literal, t.text);
            case TokenKind::Integer:
                return MakeValue(Value::Kind::Integer, L"", LiteralInteger(t.text));
            case TokenKind::Name:
                if (IsKeyword(t.text)) throw SyntaxError();
                return MakeValue(Value::Kind::Property,
                                 context_.property ? context_.property(t.text) : std::wstring());
            case TokenKind::Symbol: {
                const Token name = Take();
                if (name.kind != TokenKind::Name) throw SyntaxError();
                if (t.text == L"?" || t.text == L"$") return ComponentValue(t.text, name.text);
                if (t.text == L"%") return EnvironmentValue(name.text);
                return Value();  // feature states: null
            }
            default:
                throw SyntaxError();
        }
    }
    // An unknown component gives null, which equals the empty text.
    Value ComponentValue(const std::wstring& sigil, const std::wstring& name) const {
        const auto states = context_.component ? context_.component(name) : std::nullopt;
        if (!states) return Value();
        return MakeValue(Value::Kind::Integer, L"",
                         sigil == L"?" ? states->installed : states->action);
    }
    static Value EnvironmentValue(const std::wstring& name) {
        const std::string narrow(name.begin(), name.end());
        const char* value = std::getenv(narrow.c_str());
        const std::string text = value != nullptr ? value : "";
        return MakeValue(Value::Kind::Literal, std::wstring(text.begin(), text.end()));
    }

    std::vector<Token> tokens_;
    std::size_t position_ = 0;
    const ConditionContext& context_;
};

}  // namespace

ConditionResult EvaluateCondition(const std::wstring& condition, const ConditionContext& context) {
    try {
        std::vector<Token> tokens = Tokenize(condition);
        if (tokens.size() == 1) return ConditionResult::None;
        return Parser(std::move(tokens), context).Run() ? ConditionResult::True
                                                        : ConditionResult::False;
    } catch (const SyntaxError&) {
        return ConditionResult::Error;
    }
}

}  // namespace standin::msi
