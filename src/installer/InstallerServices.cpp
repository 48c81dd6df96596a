#include "installer/InstallerServices.h"

#include "installer/MsiHandle.h"

namespace morvane {

std::wstring GetProperty(MSIHANDLE install, const std::wstring& name) {
    return ReadInstallerText([&](LPWSTR buffer, LPDWORD size) {
        return MsiGetPropertyW(install, name.c_str(), buffer, size);
    });
}

std::wstring FormatText(MSIHANDLE install, const std::wstring& text) {
    if (text.empty()) return std::wstring();
    const MsiHandle record(MsiCreateRecord(1));
    if (!record) return std::wstring();
    // Field 0 is the record's template: formatting the record formats it.
    if (MsiRecordSetStringW(record.Get(), 0, text.c_str()) != ERROR_SUCCESS) return std::wstring();
    return ReadInstallerText([&](LPWSTR buffer, LPDWORD size) {
        return MsiFormatRecordW(install, record.Get(), buffer, size);
    });
}

bool ScheduleAction(MSIHANDLE install, const std::wstring& action) {
    if (MsiDoActionW(install, action.c_str()) != ERROR_SUCCESS) return false;
    // The installer captured the property's value for the scheduled action;
    // clearing it keeps the data from lingering in the session.
    return MsiSetPropertyW(install, action.c_str(), L"") == ERROR_SUCCESS;
}

DatabaseHandle AcquireDatabase(MSIHANDLE handle) {
    if (MsiGetDatabaseState(handle) == MSIDBSTATE_ERROR) {
        return DatabaseHandle::Owned(MsiGetActiveDatabase(handle));
    }
    return DatabaseHandle::Borrowed(handle);
}

}  // namespace morvane
