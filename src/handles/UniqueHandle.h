// The one owner of every kind of handle the product obtains: files, searches,
// installer handles, registry keys, modules, COM strings. A traits type names
// the kind:
//
//   struct Traits {
//       using Value = ...;               // the handle type
//       static Value Invalid();          // the value that stands for none
//       static void Close(Value value);  // releases a valid handle
//   };
//
// Zero (a null pointer) counts as no handle too, whatever the kind's invalid
// value: no kind hands out zero as a real handle, and kernel32 gives out null
// as well as INVALID_HANDLE_VALUE on failure. This header depends on no
// platform header, so every subsystem may include it.
#pragma once

#include <utility>

namespace morvane {

// Move-only. Closes its handle when destroyed, when reset or assigned to,
// never a handle that is not valid.
template <typename Traits>
class UniqueHandle {
  public:
    using Value = typename Traits::Value;

    UniqueHandle() = default;
    explicit UniqueHandle(Value value) : value_(value) {}
    ~UniqueHandle() { Reset(); }

    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Value Get() const { return value_; }
    bool IsValid() const { return value_ != Traits::Invalid() && value_ != Value{}; }
    explicit operator bool() const { return IsValid(); }

    // Closes the current handle and gives the address of the now empty value,
    // for functions that hand out a handle through a pointer.
    Value* Put() {
        Reset();
        return &value_;
    }

    // Gives up ownership without closing.
    Value Release() { return std::exchange(value_, Traits::Invalid()); }

    // Closes the current handle, if valid, and owns `value` instead.
    void Reset(Value value = Traits::Invalid()) {
        const Value old = std::exchange(value_, value);
        if (old != Traits::Invalid() && old != Value{}) Traits::Close(old);
    }

  private:
    Value value_ = Traits::Invalid();
};

}  // namespace morvane
