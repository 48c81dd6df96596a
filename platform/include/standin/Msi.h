// The Windows Installer API (msi.dll) as the stand-in platform declares it for
// the native build: the same names, types and values that product code sees
// from the SDK's msi.h and msiquery.h. The implementation models installer
// sessions with properties, an installation script, a message log, records and
// installation databases with tables; tests drive it through
// standin/MsiControl.h.
#pragma once

#include "standin/WinTypes.h"
#include "standin/MsiConditions.h"

// ---------------------------------------------------------------------------
// Result codes the installer functions answer besides those of WinTypes.h.
constexpr DWORD ERROR_INVALID_FIELD = 1616;
constexpr DWORD ERROR_FUNCTION_NOT_CALLED = 1626;
constexpr DWORD ERROR_INVALID_TABLE = 1628;
constexpr DWORD ERROR_DATATYPE_MISMATCH = 1629;
constexpr DWORD ERROR_INVALID_DATATYPE = 1804;

// An integer field or column that holds no value.
constexpr int MSI_NULL_INTEGER = static_cast<int>(0x80000000u);

// Questions MsiGetMode answers.
enum MSIRUNMODE {
    MSIRUNMODE_ADMIN = 0,
    MSIRUNMODE_ADVERTISE = 1,
    MSIRUNMODE_MAINTENANCE = 2,
    MSIRUNMODE_ROLLBACKENABLED = 3,
    MSIRUNMODE_LOGENABLED = 4,
    MSIRUNMODE_OPERATIONS = 5,
    MSIRUNMODE_REBOOTATEND = 6,
    MSIRUNMODE_REBOOTNOW = 7,
    MSIRUNMODE_CABINET = 8,
    MSIRUNMODE_SOURCESHORTNAMES = 9,
    MSIRUNMODE_TARGETSHORTNAMES = 10,
    MSIRUNMODE_RESERVED11 = 11,
    MSIRUNMODE_WINDOWS9X = 12,
    MSIRUNMODE_ZAWENABLED = 13,
    MSIRUNMODE_RESERVED14 = 14,
    MSIRUNMODE_RESERVED15 = 15,
    MSIRUNMODE_SCHEDULED = 16,
    MSIRUNMODE_ROLLBACK = 17,
    MSIRUNMODE_COMMIT = 18,
};

// Message kinds of MsiProcessMessage (the high byte); the low bytes carry
// message-box flags such as MB_ICONWARNING.
enum INSTALLMESSAGE {
    INSTALLMESSAGE_FATALEXIT = 0x00000000,
    INSTALLMESSAGE_ERROR = 0x01000000,
    INSTALLMESSAGE_WARNING = 0x02000000,
    INSTALLMESSAGE_USER = 0x03000000,
    INSTALLMESSAGE_INFO = 0x04000000,
    INSTALLMESSAGE_FILESINUSE = 0x05000000,
    INSTALLMESSAGE_RESOLVESOURCE = 0x06000000,
    INSTALLMESSAGE_OUTOFDISKSPACE = 0x07000000,
    INSTALLMESSAGE_ACTIONSTART = 0x08000000,
    INSTALLMESSAGE_ACTIONDATA = 0x09000000,
    INSTALLMESSAGE_PROGRESS = 0x0A000000,
    INSTALLMESSAGE_COMMONDATA = 0x0B000000,
    INSTALLMESSAGE_INITIALIZE = 0x0C000000,
    INSTALLMESSAGE_TERMINATE = 0x0D000000,
    INSTALLMESSAGE_SHOWDIALOG = 0x0E000000,
};

// What MsiGetDatabaseState says about a handle.
enum MSIDBSTATE {
    MSIDBSTATE_ERROR = -1,  // not a database handle
    MSIDBSTATE_READ = 0,
    MSIDBSTATE_WRITE = 1,
};

// Which description of its columns MsiViewGetColumnInfo gives.
enum MSICOLINFO {
    MSICOLINFO_NAMES = 0,
    MSICOLINFO_TYPES = 1,
};

// ---------------------------------------------------------------------------
// Handles.
UINT WINAPI MsiCloseHandle(MSIHANDLE hAny);

// Session properties.
UINT WINAPI MsiGetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPWSTR szValueBuf,
                            LPDWORD pcchValueBuf);
UINT WINAPI MsiSetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPCWSTR szValue);

// Formatting, actions, modes and messages of a session.
UINT WINAPI MsiFormatRecordW(MSIHANDLE hInstall, MSIHANDLE hRecord, LPWSTR szResultBuf,
                             LPDWORD pcchResultBuf);
UINT WINAPI MsiDoActionW(MSIHANDLE hInstall, LPCWSTR szAction);
BOOL WINAPI MsiGetMode(MSIHANDLE hInstall, MSIRUNMODE eRunMode);
int WINAPI MsiProcessMessage(MSIHANDLE hInstall, INSTALLMESSAGE eMessageType, MSIHANDLE hRecord);

// Records.
MSIHANDLE WINAPI MsiCreateRecord(UINT cParams);
UINT WINAPI MsiRecordSetStringW(MSIHANDLE hRecord, UINT iField, LPCWSTR szValue);
UINT WINAPI MsiRecordSetInteger(MSIHANDLE hRecord, UINT iField, int iValue);
UINT WINAPI MsiRecordGetStringW(MSIHANDLE hRecord, UINT iField, LPWSTR szValueBuf,
                                LPDWORD pcchValueBuf);
int WINAPI MsiRecordGetInteger(MSIHANDLE hRecord, UINT iField);
UINT WINAPI MsiRecordGetFieldCount(MSIHANDLE hRecord);
BOOL WINAPI MsiRecordIsNull(MSIHANDLE hRecord, UINT iField);

// Databases and views.
MSIHANDLE WINAPI MsiGetActiveDatabase(MSIHANDLE hInstall);
MSIDBSTATE WINAPI MsiGetDatabaseState(MSIHANDLE hDatabase);
UINT WINAPI MsiDatabaseOpenViewW(MSIHANDLE hDatabase, LPCWSTR szQuery, MSIHANDLE* phView);
UINT WINAPI MsiViewExecute(MSIHANDLE hView, MSIHANDLE hRecord);
UINT WINAPI MsiViewFetch(MSIHANDLE hView, MSIHANDLE* phRecord);
UINT WINAPI MsiViewClose(MSIHANDLE hView);
UINT WINAPI MsiViewGetColumnInfo(MSIHANDLE hView, MSICOLINFO eColumnInfo, MSIHANDLE* phRecord);
