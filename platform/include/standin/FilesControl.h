// Test controls of the stand-in file services (Files.h). Only tests include
// this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/WinTypes.h"

namespace standin {

// A move that MoveFileExW noted for the next restart; `to` is empty for a
// file to delete.
struct PendingMove {
    std::wstring from;
    std::wstring to;
    DWORD flags = 0;
};

// The moves noted for the next restart, in the order they were asked for.
std::vector<PendingMove> PendingMoves();

// What a restart does: every other process is gone (each HoldFileOpen ends),
// then each noted move is made in order, as Windows makes them before anything
// runs: a move without a target deletes its file; a move onto an existing file
// happens only with MOVEFILE_REPLACE_EXISTING. The list is then empty.
// Answers how many moves were made.
int PerformPendingMoves();

// Makes the next `count` CopyFileW calls stop after writing `bytes` bytes of
// their target, leave that partial file behind and fail with ERROR_DISK_FULL,
// as a copy onto a full disk does.
void CutCopiesShort(std::uint64_t bytes, int count = 1);

// Opens the file at the Windows path `path` the way another process would,
// with no sharing, so that every CreateFileW, CopyFileW and DeleteFileW of it
// fails with ERROR_SHARING_VIOLATION until ReleaseFile or the next reset.
// Returns false when the file does not exist.
bool HoldFileOpen(const std::wstring& path);
void ReleaseFile(const std::wstring& path);

// Models a disk that is close to full: from now until the next reset, the
// WriteFile calls together write at most `bytes` more bytes past the ends of
// the files they write (bytes written over a file's own take no space). A
// call that asks
// for more than is left writes what is left and still succeeds, reporting the
// shorter count, as Wine's WriteFile does on a full disk; a call that finds
// nothing left fails with ERROR_DISK_FULL.
void LimitDiskSpace(std::uint64_t bytes);

// The platform family that GetVersionExW reports: VER_PLATFORM_WIN32_NT (2,
// the default) or VER_PLATFORM_WIN32_WINDOWS (1) for a system of the older
// family.
void SetPlatformId(DWORD platformId);

// The code page GetACP reports and CP_ACP converts in until the next reset:
// 1252 (the default) or CP_UTF8, as a system set to use UTF-8 for ANSI has.
void SetAnsiCodePage(UINT codePage);

// The number of file and find handles open now; tests check that none leak.
int OpenFileHandleCount();
int OpenFindHandleCount();

}  // namespace standin
