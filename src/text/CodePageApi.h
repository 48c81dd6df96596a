// The one door to the system's code-page conversion (MultiByteToWideChar and
// WideCharToMultiByte of kernel32). It sits below the file services so that
// the folders holding files and paths can convert text without a folder
// cycle. In the native build the stand-in platform declares the same
// functions, types and constants.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "standin/Files.h"
#endif
