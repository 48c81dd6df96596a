// Evaluation of installer condition texts, apart from any session: the
// session's properties and component states come in through a context. Shared
// by the stand-in installer's source files; not part of any interface.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace standin::msi {

struct ComponentStates {
    int installed = 0;
    int action = 0;
};

struct ConditionContext {
    // The value of a property, empty text when it is not set.
    std::function<std::wstring(const std::wstring& name)> property;
    // The states of a component; nothing when the package has no such component.
    std::function<std::optional<ComponentStates>(const std::wstring& name)> component;
};

enum class ConditionResult { False, True, None, Error };

// Evaluates `condition`: None when it is empty or white space only, Error
// when it does not follow the condition syntax. The rules are those that
// Wine's msi.dll shows (tests compare the two).
//
// Syntax, keywords in any letter case, lowest precedence first: IMP, EQV,
// XOR, OR, AND, NOT; parentheses around conditions (not around values). A
// term is a value alone or two values around one comparison:
// = <> < > <= >= (texts compare ordinally), >< (contains; integers: a bit in
// common), << (starts with; integers: the left's high 16 bits equal the
// right), >> (ends with; integers: the left's low 16 bits equal the right),
// each with a leading ~ to compare texts without regard to letter case; an
// empty text contains, starts and ends with nothing.
//
// Values: a property name (its value, empty when unset), "literal text", an
// integer, ?C and $C (installed and action state of component C; null for a
// component the package lacks), %V (environment variable), &F and !F
// (feature states, which this model does not keep: null). Null is the empty
// text. A value alone is true when it is a non-zero integer or a non-empty
// text, so a property holding "0" is true.
//
// Comparing: integers as integers; a property value as an integer when it
// reads as one (optional minus, digits, within 32 bits) and the other side is
// an integer, or is a property or literal that also reads as one; texts as
// texts otherwise. An integer and a text are never equal, nor in any order:
// only <> is true.
ConditionResult EvaluateCondition(const std::wstring& condition, const ConditionContext& context);

}  // namespace standin::msi
