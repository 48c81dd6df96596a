// Test controls of the stand-in file services (Files.h). Only tests include
// this header.
#pragma once

#include <string>

#include "standin/WinTypes.h"

namespace standin {

// Opens the file at the Windows path `path` the way another process would,
// with no sharing, so that every CreateFileW, CopyFileW and DeleteFileW of it
// fails with ERROR_SHARING_VIOLATION until ReleaseFile or the next reset.
// Returns false when the file does not exist.
bool HoldFileOpen(const std::wstring& path);
void ReleaseFile(const std::wstring& path);

// The platform family that GetVersionExW reports: VER_PLATFORM_WIN32_NT (2,
// the default) or VER_PLATFORM_WIN32_WINDOWS (1) for a system of the older
// family.
void SetPlatformId(DWORD platformId);

// The number of file and find handles open now; tests check that none leak.
int OpenFileHandleCount();
int OpenFindHandleCount();

}  // namespace standin
