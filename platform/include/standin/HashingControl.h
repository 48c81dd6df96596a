// Test control of the stand-in hash functions (standin/Hashing.h).
#pragma once

#include <cstddef>

namespace standin {

// Algorithm providers and hash objects handed out and not yet closed or
// destroyed: a test sees with it that every failure path releases them.
std::size_t OpenHashingHandles();

}  // namespace standin
