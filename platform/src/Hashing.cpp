// Stand-in hash functions (standin/Hashing.h): SHA-256 as the Secure Hash
// Standard defines it (FIPS 180-4), over handles that are the addresses of
// their records. An algorithm provider is a record that only counts as open;
// a hash object holds the running state of its digest.
#include "standin/Hashing.h"
#include "standin/HashingControl.h"

#include "standin/Faults.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace standin {
namespace {

constexpr std::size_t kBlockBytes = 64;
constexpr std::size_t kDigestBytes = 32;

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<std::uint32_t, 8> kInitialHash = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

std::uint32_t RotateRight(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The running state of one digest: the hash words, the bytes of a block not
// yet full, and the message's length so far.
class Sha256State {
  public:
    void Add(const unsigned char* data, std::size_t size) {
        length_ += size;
        while (size > 0) {
            const std::size_t take = std::min(size, kBlockBytes - filled_);
            std::memcpy(block_.data() + filled_, data, take);
            filled_ += take;
            data += take;
            size -= take;
            if (filled_ == kBlockBytes) {
                Compress();
                filled_ = 0;
            }
        }
    }

    // Pads the message (a 1 bit, zeros, its length in bits as 64 bits
    // big-endian) and gives the hash words as big-endian bytes.
    std::array<unsigned char, kDigestBytes> Finish() {
        const std::uint64_t bits = static_cast<std::uint64_t>(length_) * 8;
        const unsigned char one = 0x80;
        Add(&one, 1);
        const unsigned char zero = 0;
        while (filled_ != kBlockBytes - 8) Add(&zero, 1);
        unsigned char lengthBytes[8];
        for (int i = 0; i < 8; ++i)
            lengthBytes[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        Add(lengthBytes, 8);
        std::array<unsigned char, kDigestBytes> digest{};
        for (std::size_t i = 0; i < hash_.size(); ++i) {
            for (int b = 0; b < 4; ++b) {
                digest[4 * i + b] = static_cast<unsigned char>(hash_[i] >> (24 - 8 * b));
            }
        }
        return digest;
    }

  private:
    void Compress() {
        std::array<std::uint32_t, 64> w{};
        for (int t = 0; t < 16; ++t) {
            w[t] = (std::uint32_t{block_[4 * t]} << 24) | (std::uint32_t{block_[4 * t + 1]} << 16) |
                   (std::uint32_t{block_[4 * t + 2]} << 8) | std::uint32_t{block_[4 * t + 3]};
        }
        for (int t = 16; t < 64; ++t) {
            const std::uint32_t s0 =
                RotateRight(w[t - 15], 7) ^ RotateRight(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 =
                RotateRight(w[t - 2], 17) ^ RotateRight(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        std::uint32_t a = hash_[0], b = hash_[1], c = hash_[2], d = hash_[3];
        std::uint32_t e = hash_[4], f = hash_[5], g = hash_[6], h = hash_[7];
        for (int t = 0; t < 64; ++t) {
            const std::uint32_t sum1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
            const std::uint32_t choose = (e & f) ^ (~e & g);
            const std::uint32_t t1 = h + sum1 + choose + kRoundConstants[t] + w[t];
            const std::uint32_t sum0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
            const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
            const std::uint32_t t2 = sum0 + majority;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        hash_[0] += a;
        hash_[1] += b;
        hash_[2] += c;
        hash_[3] += d;
        hash_[4] += e;
        hash_[5] += f;
        hash_[6] += g;
        hash_[7] += h;
    }

    std::array<std::uint32_t, 8> hash_ = kInitialHash;
    std::array<unsigned char, kBlockBytes> block_{};
    std::size_t filled_ = 0;
    std::uint64_t length_ = 0;
};

struct Provider {};

struct HashObject {
    Sha256State state;
    bool finished = false;
};

struct State {
    std::mutex mutex;
    std::map<void*, std::unique_ptr<Provider>> providers;
    std::map<void*, std::unique_ptr<HashObject>> hashes;
};

State& TheState() {
    static State state;
    return state;
}

const bool registered = [] {
    RegisterReset([] {
        State& s = TheState();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.providers.clear();
        s.hashes.clear();
    });
    return true;
}();

NTSTATUS Failure() {
    return static_cast<NTSTATUS>(FailureError(static_cast<unsigned long>(STATUS_UNSUCCESSFUL)));
}

HashObject* FindHash(State& s, BCRYPT_HASH_HANDLE handle) {
    const auto it = s.hashes.find(handle);
    return it == s.hashes.end() ? nullptr : it->second.get();
}

}  // namespace

std::size_t OpenHashingHandles() {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.providers.size() + s.hashes.size();
}

}  // namespace standin

using standin::TheState;

NTSTATUS WINAPI BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* phAlgorithm, LPCWSTR pszAlgId,
                                            LPCWSTR pszImplementation, ULONG dwFlags) {
    if (standin::Enter("BCryptOpenAlgorithmProvider", pszAlgId ? pszAlgId : L"")) {
        return standin::Failure();
    }
    if (phAlgorithm == nullptr || pszAlgId == nullptr || pszImplementation != nullptr ||
        dwFlags != 0) {
        return STATUS_INVALID_PARAMETER;
    }
    if (std::wstring(pszAlgId) != BCRYPT_SHA256_ALGORITHM) return STATUS_NOT_FOUND;
    standin::State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto provider = std::make_unique<standin::Provider>();
    *phAlgorithm = provider.get();
    s.providers.emplace(provider.get(), std::move(provider));
    return STATUS_SUCCESS;
}

NTSTATUS WINAPI BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE hAlgorithm, ULONG dwFlags) {
    if (standin::Enter("BCryptCloseAlgorithmProvider")) return standin::Failure();
    if (dwFlags != 0) return STATUS_INVALID_PARAMETER;
    standin::State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.providers.erase(hAlgorithm) == 1 ? STATUS_SUCCESS : STATUS_INVALID_HANDLE;
}

NTSTATUS WINAPI BCryptCreateHash(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_HASH_HANDLE* phHash,
                                 PUCHAR pbHashObject, ULONG cbHashObject, PUCHAR pbSecret,
                                 ULONG cbSecret, ULONG dwFlags) {
    if (standin::Enter("BCryptCreateHash")) return standin::Failure();
    if (phHash == nullptr || pbHashObject != nullptr || cbHashObject != 0 || pbSecret != nullptr ||
        cbSecret != 0 || dwFlags != 0) {
        return STATUS_INVALID_PARAMETER;
    }
    standin::State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.providers.count(hAlgorithm) == 0) return STATUS_INVALID_HANDLE;
    auto hash = std::make_unique<standin::HashObject>();
    *phHash = hash.get();
    s.hashes.emplace(hash.get(), std::move(hash));
    return STATUS_SUCCESS;
}

NTSTATUS WINAPI BCryptHashData(BCRYPT_HASH_HANDLE hHash, PUCHAR pbInput, ULONG cbInput,
                               ULONG dwFlags) {
    if (standin::Enter("BCryptHashData", std::to_wstring(cbInput))) return standin::Failure();
    if ((pbInput == nullptr && cbInput != 0) || dwFlags != 0) return STATUS_INVALID_PARAMETER;
    standin::State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    standin::HashObject* const hash = standin::FindHash(s, hHash);
    if (hash == nullptr || hash->finished) return STATUS_INVALID_HANDLE;
    hash->state.Add(pbInput, cbInput);
    return STATUS_SUCCESS;
}

NTSTATUS WINAPI BCryptFinishHash(BCRYPT_HASH_HANDLE hHash, PUCHAR pbOutput, ULONG cbOutput,
                                 ULONG dwFlags) {
    if (standin::Enter("BCryptFinishHash")) return standin::Failure();
    if (pbOutput == nullptr || dwFlags != 0) return STATUS_INVALID_PARAMETER;
    if (cbOutput != standin::kDigestBytes) return STATUS_INVALID_PARAMETER;
    standin::State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    standin::HashObject* const hash = standin::FindHash(s, hHash);
    if (hash == nullptr || hash->finished) return STATUS_INVALID_HANDLE;
    const auto digest = hash->state.Finish();
    std::memcpy(pbOutput, digest.data(), digest.size());
    hash->finished = true;
    return STATUS_SUCCESS;
}

NTSTATUS WINAPI BCryptDestroyHash(BCRYPT_HASH_HANDLE hHash) {
    if (standin::Enter("BCryptDestroyHash")) return standin::Failure();
    standin::State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.hashes.erase(hHash) == 1 ? STATUS_SUCCESS : STATUS_INVALID_HANDLE;
}
