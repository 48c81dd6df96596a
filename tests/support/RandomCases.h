// Random cases for tests that compare two ways of doing one thing: numbers
// below a bound, for a test's own texts; and random rules and texts for
// comparing the matcher's fast ways with the guarded standard library:
// patterns built from every construct a rule's expression may hold (and some
// it may not), texts of every kind of character the constructs tell apart,
// replacements with every "$" form. The same seed gives the same cases on
// every build.
#pragma once

#include <cstdint>
#include <string>

namespace morvane::test {

// Numbers from a linear congruential generator: fixed by its constants, the
// same on every build.
class RandomNumbers {
  public:
    explicit RandomNumbers(std::uint32_t seed) : state_(seed) {}

    // A number below `bound` (not 0).
    std::uint32_t Below(std::uint32_t bound) {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % bound;
    }

  private:
    std::uint32_t state_;
};

struct RandomCase {
    std::int32_t options = 0;  // RuleOption bits
    std::wstring find;
    std::wstring replace;
    std::wstring text;
};

class RandomCases {
  public:
    explicit RandomCases(std::uint64_t seed) : state_(seed * 2 + 1) {}

    RandomCase Next();

  private:
    std::uint32_t Below(std::uint32_t bound);
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }
    wchar_t TextUnit();
    std::wstring Text(std::size_t most);
    std::wstring Replacement();
    std::wstring Pattern(int depth);
    std::wstring Alternatives(int depth);
    std::wstring Term(int depth);
    std::wstring Atom(int depth);
    std::wstring Escape();
    std::wstring Bracket();
    std::wstring Quantifier();

    std::uint64_t state_;
    int groups_ = 0;
};

}  // namespace morvane::test
