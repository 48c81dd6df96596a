// Test controls of the stand-in file services (Files.h). Only tests include
// this header.
#pragma once

#include <cstdint>
#include <string>

#include "standin/WinTypes.h"

namespace standin {

// Opens the file at the Windows path `path` the way another process would,
// with no sharing, so that every CreateFileW, CopyFileW and DeleteFileW of it
// fails with ERROR_SHARING_VIOLATION until ReleaseFile or the next reset.
// Returns false when the file does not exist.
bool HoldFileOpen(const std::wstring& path);
void ReleaseFile(const std::wstring& path);

// Models a disk that is close to full: from now until the next reset, the
// WriteFile calls together write at most `bytes` more bytes. A call that asks
// for more than is left writes what is left and still succeeds, reporting the
// shorter count, as Wine's WriteFile does on a full disk; a call that finds
// nothing left fails with ERROR_DISK_FULL.
void LimitDiskSpace(std::uint64_t bytes);

// The platform family that GetVersionExW reports: VER_PLATFORM_WIN32_NT (2,
// the default) or VER_PLATFORM_WIN32_WINDOWS (1) for a system of the older
// family.
void SetPlatformId(DWORD platformId);

// The number of file and find handles open now; tests check that none leak.
int OpenFileHandleCount();
int OpenFindHandleCount();

}  // namespace standin
