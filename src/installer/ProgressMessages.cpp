#include "installer/ProgressMessages.h"

#include "installer/MsiHandle.h"

namespace morvane {
namespace {

// Field 1 of a progress message says what fields 2 on mean.
constexpr int kIncrementProgress = 2;
constexpr int kAddToTotal = 3;

int SendProgress(MSIHANDLE install, int kind, int ticks) {
    if (install == 0) return 0;
    const MsiHandle record(MsiCreateRecord(2));
    MsiRecordSetInteger(record.Get(), 1, kind);
    MsiRecordSetInteger(record.Get(), 2, ticks);
    return MsiProcessMessage(install, INSTALLMESSAGE_PROGRESS, record.Get());
}

}  // namespace

int AddProgressTotal(MSIHANDLE install, int ticks) {
    return SendProgress(install, kAddToTotal, ticks);
}

int AdvanceProgress(MSIHANDLE install, int ticks) {
    return SendProgress(install, kIncrementProgress, ticks);
}

int ShowActionData(MSIHANDLE install, const std::wstring& item) {
    if (install == 0) return 0;
    // No template of our own: the installer takes the action's from ActionText.
    const MsiHandle record(MsiCreateRecord(1));
    MsiRecordSetStringW(record.Get(), 1, item.c_str());
    return MsiProcessMessage(install, INSTALLMESSAGE_ACTIONDATA, record.Get());
}

}  // namespace morvane
