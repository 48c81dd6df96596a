/*
 * Computes SHA-256 digests by feeding bytes to a system hash object, and converts digests to and
 * from hexadecimal text. A hasher is ready once constructed, takes its input through Add and ends
 * with one Finish, after which `finished_` makes it refuse further use. Sha256Of runs that
 * sequence for a single buffer. Each system status goes through CheckHashStatus, so a failed call
 * raises and no digest is returned.
 */
#include "hashing/Sha256.h"

#include <algorithm>
#include <limits>

#include "errors/Exception.h"
#include "hashing/HashStatus.h"
#include "hashing/SharedProvider.h"

namespace morvane {
namespace {

// The most bytes one call of BCryptHashData takes (its size is a ULONG).
constexpr std::size_t kLargestPiece = std::numeric_limits<ULONG>::max();

const wchar_t kHexDigits[] = L"0123456789abcdef";

// Raises for a use of a hasher after its digest was taken.
[[noreturn]] void RefuseFinished() {
    throw Exception(L"The SHA-256 hash could not be computed: its digest was already taken.");
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

Sha256Hasher::Sha256Hasher() {
    CheckHashStatus(
        BCryptCreateHash(Sha256ProviderFor(provider_), hash_.Put(), nullptr, 0, nullptr, 0, 0),
        L"BCryptCreateHash");
}

void Sha256Hasher::Add(const void* data, std::size_t size) {
    if (finished_) RefuseFinished();
    // The system's call takes input through a non-const pointer but does not
    // write to it.
    auto* bytes = static_cast<unsigned char*>(const_cast<void*>(data));
    // Runs once even for size 0, with an empty piece. Where ULONG has 32 bits, 5368709120 bytes go
    // in as 4294967295 and then 1073741825. If a later piece fails, the earlier ones are already
    // in the hash.
    do {
        const std::size_t piece = std::min(size, kLargestPiece);
        CheckHashStatus(BCryptHashData(hash_.Get(), bytes, static_cast<ULONG>(piece), 0),
                        L"BCryptHashData");
        if (bytes != nullptr) bytes += piece;
        size -= piece;
    } while (size > 0);
}

Sha256Digest Sha256Hasher::Finish() {
    if (finished_) RefuseFinished();
    Sha256Digest digest{};
    // Set before the system call, so a Finish that fails uses up the hasher too and cannot be
    // retried.
    finished_ = true;
    CheckHashStatus(
        BCryptFinishHash(hash_.Get(), digest.data(), static_cast<ULONG>(digest.size()), 0),
        L"BCryptFinishHash");
    return digest;
}

Sha256Digest Sha256Of(const void* data, std::size_t size) {
    Sha256Hasher hasher;
    hasher.Add(data, size);
    return hasher.Finish();
}

std::wstring Sha256Hex(const Sha256Digest& digest) {
    std::wstring text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0xF];
    }
    return text;
}

bool Sha256FromHex(const std::wstring& text, Sha256Digest& digest) {
    // Checked first because the loop reads up to index 63 of the text.
    if (text.size() != digest.size() * 2) return false;
    Sha256Digest read{};
    for (std::size_t i = 0; i < read.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // For the digits a7, high is 10 and low is 7, which gives 167.
        read[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    digest = read;
    return true;
}

}  // namespace morvane
