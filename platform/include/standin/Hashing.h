// Stand-in declarations for the native build; see WinTypes.h.
//
// The hash functions of the system's cryptography primitives (bcrypt), for
// SHA-256 alone: an algorithm provider opened by its name, hash objects made
// from it that the provider keeps in memory of its own, data added in pieces
// and the digest taken once. Every function records its call and can be made
// to fail (standin/Faults.h); a failure gives STATUS_UNSUCCESSFUL, or the
// error armed with FailCall.
#pragma once

#include "standin/WinTypes.h"

using NTSTATUS = LONG;
using PUCHAR = unsigned char*;
using BCRYPT_HANDLE = PVOID;
using BCRYPT_ALG_HANDLE = PVOID;
using BCRYPT_HASH_HANDLE = PVOID;

#define BCRYPT_SUCCESS(Status) (static_cast<NTSTATUS>(Status) >= 0)
#define BCRYPT_SHA256_ALGORITHM L"SHA256"

constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_UNSUCCESSFUL = static_cast<NTSTATUS>(0xC0000001u);
constexpr NTSTATUS STATUS_INVALID_HANDLE = static_cast<NTSTATUS>(0xC0000008u);
constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000000Du);
constexpr NTSTATUS STATUS_NOT_FOUND = static_cast<NTSTATUS>(0xC0000225u);
constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = static_cast<NTSTATUS>(0xC0000023u);

// Only BCRYPT_SHA256_ALGORITHM, the default implementation (null) and no
// flags; any other algorithm gives STATUS_NOT_FOUND.
NTSTATUS WINAPI BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* phAlgorithm, LPCWSTR pszAlgId,
                                            LPCWSTR pszImplementation, ULONG dwFlags);
NTSTATUS WINAPI BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE hAlgorithm, ULONG dwFlags);
// The hash object's memory is the provider's own: pbHashObject must be null
// and cbHashObject 0; no secret (an HMAC) and no flags.
NTSTATUS WINAPI BCryptCreateHash(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_HASH_HANDLE* phHash,
                                 PUCHAR pbHashObject, ULONG cbHashObject, PUCHAR pbSecret,
                                 ULONG cbSecret, ULONG dwFlags);
NTSTATUS WINAPI BCryptHashData(BCRYPT_HASH_HANDLE hHash, PUCHAR pbInput, ULONG cbInput,
                               ULONG dwFlags);
// cbOutput must be the digest's size, 32. The hash takes no more data after it.
NTSTATUS WINAPI BCryptFinishHash(BCRYPT_HASH_HANDLE hHash, PUCHAR pbOutput, ULONG cbOutput,
                                 ULONG dwFlags);
NTSTATUS WINAPI BCryptDestroyHash(BCRYPT_HASH_HANDLE hHash);
