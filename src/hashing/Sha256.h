// SHA-256 digests through the system's hash functions: of bytes held in
// memory at once (Sha256Of) or added in pieces (Sha256Hasher), and the
// digest's text form, 64 lower-case hexadecimal digits. A call of the system
// that fails raises the engine's Exception (message form, naming the call
// and its status).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "hashing/HashHandles.h"

namespace morvane {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Move-only. Each hasher holds one hash object of its own, so hashers on
// different threads never share one; the algorithm provider is the shared one
// while a SharedSha256Provider is held (SharedProvider.h), else its own.
class Sha256Hasher {
  public:
    // Raises when the provider or the hash object cannot be had.
    Sha256Hasher();

    // Adds `size` bytes from `data` (null only with size 0). Raises when the
    // system refuses them, or after Finish.
    void Add(const void* data, std::size_t size);
    // The digest of every byte added. The hasher takes nothing more after it:
    // a second Finish or a later Add raises.
    Sha256Digest Finish();

  private:
    // Empty while the provider is the shared one. Declared before the hash
    // object, which must be destroyed first.
    AlgorithmProvider provider_;
    HashObject hash_;
    bool finished_ = false;
};

// The digest of `size` bytes from `data`.
Sha256Digest Sha256Of(const void* data, std::size_t size);

// The digest as 64 lower-case hexadecimal digits.
std::wstring Sha256Hex(const Sha256Digest& digest);
// Reads the text form back: exactly 64 hexadecimal digits, either case.
// False, with `digest` untouched, for any other text.
bool Sha256FromHex(const std::wstring& text, Sha256Digest& digest);

}  // namespace morvane
