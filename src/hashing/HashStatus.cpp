/*
 * Turns a failed status of a hash call into an Exception that names the call; a success returns
 * before any text is built.
 */
#include "hashing/HashStatus.h"

#include <cstdint>
#include <string>

#include "errors/Exception.h"

namespace morvane {
namespace {

std::wstring StatusText(NTSTATUS status) {
    static const wchar_t kHexDigits[] = L"0123456789abcdef";
    std::wstring text = L"0x";
    const auto value = static_cast<std::uint32_t>(status);
    // Takes the top four bits first and keeps leading zeros, so 0xC0000008 reads 0xc0000008.
    for (int shift = 28; shift >= 0; shift -= 4) text += kHexDigits[(value >> shift) & 0xF];
    return text;
}

}  // namespace

void CheckHashStatus(NTSTATUS status, const wchar_t* call) {
    if (BCRYPT_SUCCESS(status)) return;
    throw Exception(std::wstring(L"The SHA-256 hash could not be computed: ") + call +
                    L" failed with status " + StatusText(status) + L".");
}

}  // namespace morvane
