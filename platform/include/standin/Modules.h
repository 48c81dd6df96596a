// Stand-in declarations for the native build: loading a system module and
// looking functions up in it, and the two WOW64 redirection functions that
// kernel32 exports. The stand-in platform behaves like a 32-bit process on
// 64-bit Windows: redirection is on for every thread until switched off.
#pragma once

#include "standin/WinTypes.h"

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;

// Knows the system module "kernel32.dll" (letter case and the ".dll" ending do
// not matter); any other name fails with ERROR_MOD_NOT_FOUND. Each success adds
// one reference that FreeLibrary releases.
HMODULE WINAPI LoadLibraryW(LPCWSTR fileName);
// The address of an exported function of a module that LoadLibraryW gave, or
// null with ERROR_PROC_NOT_FOUND.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
// Releases one reference; FALSE with ERROR_INVALID_HANDLE for a module that is
// not loaded.
BOOL WINAPI FreeLibrary(HMODULE module);

// Switch redirection off for the calling thread, storing its previous state in
// *oldValue; then back to the state that oldValue holds.
BOOL WINAPI Wow64DisableWow64FsRedirection(PVOID* oldValue);
BOOL WINAPI Wow64RevertWow64FsRedirection(PVOID oldValue);
