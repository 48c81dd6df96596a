// Owners of the hash functions' handles: an algorithm provider, closed with
// BCryptCloseAlgorithmProvider, and a hash object, destroyed with
// BCryptDestroyHash. Null stands for none.
#pragma once

#include "handles/UniqueHandle.h"
#include "hashing/HashApi.h"

namespace morvane {

struct AlgorithmProviderTraits {
    using Value = BCRYPT_ALG_HANDLE;
    static Value Invalid() { return nullptr; }
    static void Close(Value handle) { BCryptCloseAlgorithmProvider(handle, 0); }
};

using AlgorithmProvider = UniqueHandle<AlgorithmProviderTraits>;

struct HashObjectTraits {
    using Value = BCRYPT_HASH_HANDLE;
    static Value Invalid() { return nullptr; }
    static void Close(Value handle) { BCryptDestroyHash(handle); }
};

using HashObject = UniqueHandle<HashObjectTraits>;

}  // namespace morvane
