// A text position for the standard regular expressions that keeps their
// matching within limits. The matcher recurses as it goes through the text and
// may backtrack without end; every move, comparison and copy of a position
// checks how deep the stack has grown and how many steps were taken, and
// raises MatchAborted past either limit. The matcher lets the exception pass
// and releases what it holds, so a match that cannot finish safely fails
// instead of overflowing the stack or running for hours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace morvane {

// Raised when a match goes past its limits.
struct MatchAborted {};

class MatchGuard {
  public:
    // The matching runs on the stack between `stackEnd` and `stackTop` (it
    // grows down from the top) and may use it down to `stackEnd + margin`;
    // it may take `steps` checks. `stackEnd` 0: the stack is not watched
    // (its depth is bounded otherwise), only the steps are counted.
    MatchGuard(std::uintptr_t stackEnd, std::uintptr_t stackTop, std::uintptr_t margin,
               std::uint64_t steps)
        : stackEnd_(stackEnd),
          stackTop_(stackTop),
          stackLimit_(stackEnd != 0 ? stackEnd + margin : 0),
          stepsLeft_(steps) {}

    // Raises MatchAborted past either limit.
    void Check() {
        const char probe = 0;
        if (reinterpret_cast<std::uintptr_t>(&probe) < stackLimit_ || stepsLeft_ == 0) Abort();
        --stepsLeft_;
    }

  private:
    // Raises MatchAborted. Not declared noreturn on purpose: see the .cpp.
    void Abort() const;

    std::uintptr_t stackEnd_;
    std::uintptr_t stackTop_;
    std::uintptr_t stackLimit_;
    std::uint64_t stepsLeft_;
};

// A bidirectional iterator over wide characters that checks its guard in
// each operation. Moves do not check: the library moves positions in
// functions that must not raise. A position without a guard checks nothing.
class GuardedIterator {
  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = wchar_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const wchar_t*;
    using reference = const wchar_t&;

    GuardedIterator() noexcept = default;
    GuardedIterator(const wchar_t* position, MatchGuard* guard) noexcept
        : position_(position), guard_(guard) {}

    GuardedIterator(const GuardedIterator& other)
        : position_(other.position_), guard_(other.guard_) {
        Check();
    }
    GuardedIterator& operator=(const GuardedIterator& other) {
        position_ = other.position_;
        guard_ = other.guard_;
        Check();
        return *this;
    }
    GuardedIterator(GuardedIterator&& other) noexcept = default;
    GuardedIterator& operator=(GuardedIterator&& other) noexcept = default;

    reference operator*() const {
        Check();
        return *position_;
    }
    pointer operator->() const {
        Check();
        return position_;
    }
    GuardedIterator& operator++() {
        Check();
        ++position_;
        return *this;
    }
    GuardedIterator operator++(int) {
        GuardedIterator before = *this;
        ++*this;
        return before;
    }
    GuardedIterator& operator--() {
        Check();
        --position_;
        return *this;
    }
    GuardedIterator operator--(int) {
        GuardedIterator before = *this;
        --*this;
        return before;
    }

    friend bool operator==(const GuardedIterator& a, const GuardedIterator& b) {
        a.Check();
        return a.position_ == b.position_;
    }
    friend bool operator!=(const GuardedIterator& a, const GuardedIterator& b) { return !(a == b); }

    const wchar_t* Position() const noexcept { return position_; }

  private:
    void Check() const {
        if (guard_ != nullptr) guard_->Check();
    }

    const wchar_t* position_ = nullptr;
    MatchGuard* guard_ = nullptr;
};

}  // namespace morvane
