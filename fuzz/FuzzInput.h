// Takes a fuzzer's bytes apart into the values a target needs. Every read
// succeeds: past the end of the input, numbers are 0 and texts are empty, so
// any input (the empty one included) drives a target to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane::fuzz {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return position_ >= size_; }

    std::uint8_t Byte() { return AtEnd() ? 0 : data_[position_++]; }

    // A number in 0 .. bound - 1 (bound > 0), from one byte.
    std::size_t Below(std::size_t bound) { return Byte() % bound; }

    // A 16-bit unit, low byte first.
    wchar_t Unit() {
        const unsigned low = Byte();
        const unsigned high = Byte();
        return static_cast<wchar_t>(low | (high << 8));
    }

    // Bytes up to `maxBytes`, their count from one byte.
    std::string Bytes(std::size_t maxBytes) {
        const std::size_t count = Below(maxBytes + 1);
        std::string out;
        while (out.size() < count && !AtEnd()) out += static_cast<char>(Byte());
        return out;
    }

    // A text of up to `maxUnits` units, their count from one byte. Each unit
    // comes from one byte through `alphabet` (a byte past its end takes the
    // next two bytes as a unit of any value), so that short inputs reach the
    // characters a target cares about.
    std::wstring Text(std::size_t maxUnits, const std::wstring& alphabet) {
        const std::size_t count = Below(maxUnits + 1);
        std::wstring out;
        while (out.size() < count && !AtEnd()) {
            const std::size_t pick = Byte();
            out += pick < alphabet.size() ? alphabet[pick] : Unit();
        }
        return out;
    }

    // What is left, as 16-bit units (an odd last byte is dropped).
    std::wstring RestAsUnits() {
        std::wstring out;
        while (size_ - position_ >= 2) out += Unit();
        position_ = size_;
        return out;
    }

    std::string RestAsBytes() {
        std::string out(reinterpret_cast<const char*>(data_ + position_), size_ - position_);
        position_ = size_;
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace morvane::fuzz
