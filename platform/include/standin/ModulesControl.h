// Test control of the stand-in module services (standin/Modules.h). Only tests
// and the stand-ins include this header.
#pragma once

#include <string>

namespace standin {

// Whether file-system redirection is on for the calling thread (true until a
// Wow64DisableWow64FsRedirection on this thread turns it off).
bool RedirectionOn();

// Makes kernel32.dll lack (false) or have (true, the default) the two WOW64
// redirection functions: GetProcAddress then answers null for them.
void SetWow64FunctionsPresent(bool present);

// LoadLibraryW calls since the last reset, failed ones included.
int LoadLibraryCalls();

// References to kernel32.dll that LoadLibraryW handed out and FreeLibrary has
// not released. Process-wide truth: a reset does not change it.
int Kernel32References();

// The path that a file access on the calling thread reaches. With redirection
// on, "<drive>:\Windows\System32" and what lies below it goes to
// "<drive>:\Windows\SysWOW64" (except the folders Windows leaves alone:
// catroot, catroot2, drivers\etc, logfiles, spool), and the alias
// "<drive>:\Windows\Sysnative" reaches the real System32. With redirection off
// every path is taken as it is. A "\\?\" prefix is kept. For the file
// stand-ins that model redirection.
std::wstring RedirectedPath(const std::wstring& path);

}  // namespace standin
