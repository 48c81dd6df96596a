// Stand-in declarations for the native build; see WinTypes.h.
//
// The system's message texts, as FormatMessageW gives them from the system
// table: a few Win32 error codes and COM result codes, each text ending in a
// carriage return and line feed. A result code of the Win32 facility
// (0x8007xxxx) gives the text of its Win32 code, as on Windows. Test controls
// are in SystemMessagesControl.h.
#pragma once

#include <cstdarg>

#include "standin/WinTypes.h"

constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD SUBLANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
#define MAKELANGID(primary, sub) \
    (static_cast<WORD>((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary)))

// The system table has no text for the number asked.
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 1815;

// Only FORMAT_MESSAGE_FROM_SYSTEM is modelled. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is taken as the address of a
// pointer that receives a text allocated for the caller, to be released with
// LocalFree. Answers the number of characters written, 0 on failure.
DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                            LPWSTR buffer, DWORD size, va_list* arguments);
// Releases what FormatMessageW allocated; answers null on success.
HLOCAL WINAPI LocalFree(HLOCAL memory);
