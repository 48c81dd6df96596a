#include "installer/InstallerServices.h"

#include "installer/MsiHandle.h"

#include <algorithm>

namespace morvane {

std::wstring GetProperty(MSIHANDLE install, const std::wstring& name) {
    std::wstring value;
    ReadProperty(install, name, value);
    return value;
}

bool ReadProperty(MSIHANDLE install, const std::wstring& name, std::wstring& value) {
    return TryReadInstallerText(
        [&](LPWSTR buffer, LPDWORD size) {
            return MsiGetPropertyW(install, name.c_str(), buffer, size);
        },
        value);
}

bool HideProperties(MSIHANDLE install, const std::vector<std::wstring>& names) {
    static const wchar_t* const kHidden = L"MsiHiddenProperties";
    // A list that cannot be read is not overwritten: the names the package
    // hides there would then be logged.
    std::wstring listed;
    if (!ReadProperty(install, kHidden, listed)) return false;
    std::vector<std::wstring> present;
    for (std::size_t begin = 0; begin <= listed.size();) {
        const std::size_t end = std::min(listed.find(L';', begin), listed.size());
        present.push_back(listed.substr(begin, end - begin));
        begin = end + 1;
    }
    std::wstring updated = listed;
    for (const std::wstring& name : names) {
        if (std::find(present.begin(), present.end(), name) != present.end()) continue;
        if (!updated.empty() && updated.back() != L';') updated += L';';
        updated += name;
        present.push_back(name);
    }
    if (updated == listed) return true;
    return MsiSetPropertyW(install, kHidden, updated.c_str()) == ERROR_SUCCESS;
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
