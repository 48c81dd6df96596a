// Stand-in declarations for the native build; see WinTypes.h.
//
// The Win32 file services of kernel32 (and IsTextUnicode of advapi32) over the
// host file system: drive letters map to host folders (DriveMap.h), paths use
// backslashes and may carry the \\?\ prefix, names are matched without regard
// to letter case, and open handles share files the way Windows does. Every
// function can be made to fail from a test (Faults.h); FilesControl.h holds the
// test-only controls.
#pragma once

#include "standin/WinTypes.h"
#include "standin/Modules.h"
#include "standin/SystemMessages.h"
#include "standin/CaseMapping.h"
#include "standin/Threads.h"
#include "standin/Clock.h"
#include "standin/FilePaths.h"
#include "standin/Security.h"

using LPCCH = const char*;
using LPCWCH = const wchar_t*;
using LPWCH = wchar_t*;
using LPCH = char*;
using LPINT = int*;

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
// The specific rights that GENERIC_READ and GENERIC_WRITE stand for, as far
// as reading, writing and sharing go: an open with FILE_APPEND_DATA alone
// writes at the file's end only.
constexpr DWORD FILE_READ_DATA = 0x1;
constexpr DWORD FILE_WRITE_DATA = 0x2;
constexpr DWORD FILE_APPEND_DATA = 0x4;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIRECTORY = 267;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// The tests of IsTextUnicode that the stand-in reports in its result mask.
constexpr INT IS_TEXT_UNICODE_ASCII16 = 0x0001;
constexpr INT IS_TEXT_UNICODE_REVERSE_ASCII16 = 0x0010;
constexpr INT IS_TEXT_UNICODE_STATISTICS = 0x0002;
constexpr INT IS_TEXT_UNICODE_REVERSE_STATISTICS = 0x0020;
constexpr INT IS_TEXT_UNICODE_CONTROLS = 0x0004;
constexpr INT IS_TEXT_UNICODE_REVERSE_CONTROLS = 0x0040;
constexpr INT IS_TEXT_UNICODE_SIGNATURE = 0x0008;
constexpr INT IS_TEXT_UNICODE_REVERSE_SIGNATURE = 0x0080;
constexpr INT IS_TEXT_UNICODE_ILLEGAL_CHARS = 0x0100;
constexpr INT IS_TEXT_UNICODE_ODD_LENGTH = 0x0200;
constexpr INT IS_TEXT_UNICODE_NULL_BYTES = 0x1000;
constexpr INT IS_TEXT_UNICODE_UNICODE_MASK = 0x000F;
constexpr INT IS_TEXT_UNICODE_REVERSE_MASK = 0x00F0;
constexpr INT IS_TEXT_UNICODE_NOT_UNICODE_MASK = 0x0F00;
constexpr INT IS_TEXT_UNICODE_NOT_ASCII_MASK = 0xF000;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// The layout of the SDK's structure, whose size Windows checks: 276 bytes.
struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    std::uint16_t szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
static_assert(sizeof(OSVERSIONINFOW) == 276, "OSVERSIONINFOW must keep the SDK's size");

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// Makes the file end where the handle's position is; needs write access.
BOOL WINAPI SetEndOfFile(HANDLE hFile);

constexpr DWORD DELETE = 0x00010000;
// Attribute access alone: it reads or sets times and attributes, never data,
// so it neither needs nor denies any sharing.
constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x100;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// What GetFileInformationByHandle tells of an open file.
struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;

// Only the part of the SDK's union that the product uses.
struct LARGE_INTEGER {
    std::int64_t QuadPart;
};

enum FILE_INFO_BY_HANDLE_CLASS { FileBasicInfo = 0, FileStandardInfo = 1, FileDispositionInfo = 4 };
struct FILE_DISPOSITION_INFO {
    BOOLEAN DeleteFile;
};
// Times in 100 ns since 1601; 0 in a time or the attributes asks for no
// change when set.
struct FILE_BASIC_INFO {
    LARGE_INTEGER CreationTime;
    LARGE_INTEGER LastAccessTime;
    LARGE_INTEGER LastWriteTime;
    LARGE_INTEGER ChangeTime;
    DWORD FileAttributes;
};
// The size (allocation rounded up to 4 KiB), the names the file has, and
// whether it is a folder; nothing is ever pending deletion.
struct FILE_STANDARD_INFO {
    LARGE_INTEGER AllocationSize;
    LARGE_INTEGER EndOfFile;
    DWORD NumberOfLinks;
    BOOLEAN DeletePending;
    BOOLEAN Directory;
};

// FileDispositionInfo: with DeleteFile set the file goes when the handle is
// closed, as Wine does it, by the name the handle's path resolves to (no link
// is left on the way, so what the handle is open on goes). Needs DELETE
// access; a read-only file is refused (ERROR_ACCESS_DENIED).
// FileBasicInfo: the last write time and the attributes (as
// SetFileAttributesW keeps them); the other times are accepted and not kept.
// Needs write or attribute access (FILE_WRITE_ATTRIBUTES).
BOOL WINAPI SetFileInformationByHandle(HANDLE hFile, FILE_INFO_BY_HANDLE_CLASS FileInformationClass,
                                       LPVOID lpFileInformation, DWORD dwBufferSize);
// FileBasicInfo: the file's last write time (also given as the other times)
// and its attributes, as GetFileAttributesW gives them. FileStandardInfo: its
// size and names (FILE_STANDARD_INFO). No other class.
BOOL WINAPI GetFileInformationByHandleEx(HANDLE hFile,
                                         FILE_INFO_BY_HANDLE_CLASS FileInformationClass,
                                         LPVOID lpFileInformation, DWORD dwBufferSize);
// The low 32 bits of the size; the high 32 bits go to *lpFileSizeHigh when given.
// A size whose low part is all ones while no high pointer is given reads as
// INVALID_FILE_SIZE, as on Windows.
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL WINAPI CloseHandle(HANDLE hObject);

// The attributes (as GetFileAttributesW gives them), the last write time
// (also given as the other times), the size, the number of names the file
// has on its file system (a hard link made on the host counts) and its
// identity: the host's device as the volume serial, its inode as the index.
BOOL WINAPI GetFileInformationByHandle(HANDLE hFile,
                                       LPBY_HANDLE_FILE_INFORMATION lpFileInformation);
// Moves the handle's position; FILE_BEGIN, FILE_CURRENT or FILE_END. A
// position before the start fails with ERROR_NEGATIVE_SEEK.
BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                             LARGE_INTEGER* lpNewFilePointer, DWORD dwMoveMethod);
// A new handle on the object `hOriginal` is open on, with its own access and
// sharing, checked against every open instance as an open by name is (the
// original's included); no name is looked up, so it reaches the same file
// whatever its folders have become. A read-only file refuses write access.
HANDLE WINAPI ReOpenFile(HANDLE hOriginal, DWORD dwDesiredAccess, DWORD dwShareMode,
                         DWORD dwFlagsAndAttributes);

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
// Only FILE_ATTRIBUTE_READONLY changes what the stand-in does; the other bits
// are accepted and not kept.
BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL WINAPI FindClose(HANDLE hFindFile);

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
// Renames a file at once, or with MOVEFILE_DELAY_UNTIL_REBOOT notes the move
// for the next restart (FilesControl.h performs it); a null new name then
// deletes the file at restart. A move onto an existing file needs
// MOVEFILE_REPLACE_EXISTING. MOVEFILE_COPY_ALLOWED is accepted and changes
// nothing: every mapped drive is one host file system.
// A folder is renamed as Windows renames one: never onto an existing name
// (ERROR_ALREADY_EXISTS, or ERROR_ACCESS_DENIED with
// MOVEFILE_REPLACE_EXISTING); the rename opens the folder for DELETE access,
// which a handle on it that does not share deletion refuses
// (ERROR_SHARING_VIOLATION); and a folder with such a handle open on a
// folder below it cannot be renamed (ERROR_ACCESS_DENIED). A link to a
// folder is renamed itself, whatever is open below what it leads to.
BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
// Removes an empty folder (ERROR_DIR_NOT_EMPTY otherwise; ERROR_DIRECTORY
// for a file), or a link to a folder itself. Like a rename it opens the
// folder for DELETE access: a handle on it that does not share deletion
// refuses it (ERROR_SHARING_VIOLATION).
BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);

// The path with every component that exists given by its name on disk, also
// where the path names it by its 8.3 alias; "." and ".." stay as they are.
// Fails with ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when the path does
// not exist. Answers the length written without its NUL, or, when the buffer is
// too small, the length needed with the NUL; 0 on failure.
DWORD WINAPI GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer);

// The ANSI code page (CP_ACP) is Windows-1252 unless a test sets it to UTF-8
// (SetAnsiCodePage); 1252, also asked for by number, has Windows' best fit for
// Latin letters it lacks unless WC_NO_BEST_FIT_CHARS is given (its one flag).
// CP_UTF8 is UTF-8 with U+FFFD for what is invalid; it takes no flag but
// WC_ERR_INVALID_CHARS (else ERROR_INVALID_FLAGS) and neither a default
// character nor a used-default flag (else ERROR_INVALID_PARAMETER). Other code
// pages fail with ERROR_INVALID_PARAMETER.
UINT WINAPI GetACP();
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar);

BOOL WINAPI IsTextUnicode(const void* lpv, int iSize, LPINT lpiResult);

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
