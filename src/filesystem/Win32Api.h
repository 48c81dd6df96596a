// The one door to the Win32 file, code-page and module services (kernel32;
// IsTextUnicode and the owners of files and links of advapi32). In the
// native build the stand-in platform declares the same functions, types and
// constants.
#pragma once

#ifdef _WIN32
#include <windows.h>
// The owners of files and links (advapi32).
#include <aclapi.h>
#else
#include "standin/Files.h"
#endif
