// Stand-in declarations for the native build; see WinTypes.h.
//
// Letter case mapping of kernel32 (LCMapStringW) and user32 (CharLowerBuffW,
// CharUpperBuffW). The mapping is the one the reference platform applies: the
// simple case mappings of the Unicode Character Database for every code unit
// of the Basic Multilingual Plane, kept only where lowercase and uppercase map
// to each other, and the same in every locale. A code unit is mapped alone, so
// surrogates and unpaired letters stay as they are.
#pragma once

#include "standin/WinTypes.h"

using LCID = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_INVARIANT = 0x007F;

constexpr DWORD LCMAP_LOWERCASE = 0x00000100;
constexpr DWORD LCMAP_UPPERCASE = 0x00000200;

// Maps `cchSrc` units of `lpSrcStr` (-1: up to and with its terminating NUL)
// into `lpDestStr`, which may be the source itself. `dwMapFlags` must be
// exactly LCMAP_LOWERCASE or LCMAP_UPPERCASE (else ERROR_INVALID_FLAGS). With
// `cchDest` 0 it only answers the length needed. Answers the number of units
// written, or 0 with ERROR_INVALID_PARAMETER (no source, length 0) or
// ERROR_INSUFFICIENT_BUFFER.
int WINAPI LCMapStringW(LCID Locale, DWORD dwMapFlags, LPCWSTR lpSrcStr, int cchSrc,
                        LPWSTR lpDestStr, int cchDest);

// Map `cchLength` units in place; answer the number of units processed (0 for
// a null buffer, with ERROR_INVALID_PARAMETER).
DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);
DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);
