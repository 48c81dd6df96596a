// Stand-in declarations for the native build; see WinTypes.h.
//
// What kernel32 tells about where a path leads: its full form, the final path
// of an open handle, and the ordinal comparison of names without regard to
// letter case. Links on the host (symbolic links in the mapped folders) show
// the way Wine 8 shows them, which is where the stand-in differs from Windows:
//   - a link to a directory carries FILE_ATTRIBUTE_REPARSE_POINT with
//     FILE_ATTRIBUTE_DIRECTORY (0x410) in GetFileAttributesW and in find data,
//     with no reparse tag; on Windows it does too, with a tag;
//   - a link to a file shows the target's attributes and no reparse bit (on
//     Windows it carries the bit and a tag);
//   - a handle opened on a link reaches the target, FILE_FLAG_OPEN_REPARSE_POINT
//     or not (Windows opens the link itself with that flag), so
//     GetFinalPathNameByHandleW names the target;
//   - a link that leads nowhere is not found, by attributes, by the find
//     functions or by opening; creating a file through it with CREATE_NEW or
//     copying with fail-if-exists fails with ERROR_FILE_EXISTS, while
//     CREATE_ALWAYS creates the missing target;
//   - DeleteFileW of a link to a file deletes the target and leaves the link
//     (Windows deletes the link).
#pragma once

#include "standin/WinTypes.h"

constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

constexpr DWORD FILE_LIST_DIRECTORY = 0x1;
constexpr DWORD FILE_READ_ATTRIBUTES = 0x80;

constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

constexpr DWORD FILE_NAME_NORMALIZED = 0x0;
constexpr DWORD VOLUME_NAME_DOS = 0x0;

constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// The full form of a drive path (or, with a current directory set through
// DriveMap.h, of a relative or rooted one): slashes become backslashes,
// repeated separators one, "." and ".." components are resolved (never above
// the drive's root), and trailing dots and spaces of the last component go.
// The disk is not looked at and letter case is kept. Answers the length
// written without its NUL, or, when nBufferLength is too small, the length
// needed with it; 0 with ERROR_INVALID_NAME for a path it cannot make full.
// lpFilePart, when given, points at the last component in the buffer.
DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                              LPWSTR* lpFilePart);

// The path of what the handle is open on, every link on the way resolved, as
// "\\?\C:\dir\name" with the names as the disk spells them. Only
// VOLUME_NAME_DOS with FILE_NAME_NORMALIZED (both 0) is supported. Answers as
// GetFullPathNameW does; 0 with ERROR_INVALID_HANDLE for a handle that is not
// an open file, ERROR_PATH_NOT_FOUND when the file lies on no mapped drive.
// As on Wine 8, a final path longer than MAX_PATH is not given at all: 0 with
// ERROR_MORE_DATA, whatever the buffer (Windows gives it).
DWORD WINAPI GetFinalPathNameByHandleW(HANDLE hFile, LPWSTR lpszFilePath, DWORD cchFilePath,
                                       DWORD dwFlags);

// Compares code unit by code unit; with bIgnoreCase both sides are first
// folded to upper case as file names are. A negative count means up to the
// NUL. CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN; 0 with
// ERROR_INVALID_PARAMETER for a null string.
int WINAPI CompareStringOrdinal(LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2, int cchCount2,
                                BOOL bIgnoreCase);
