#include "report/ErrorReport.h"

#include <vector>

#include "errors/UiApi.h"
#include "installer/DatabaseView.h"
#include "installer/InstallerServices.h"
#include "installer/MsiHandle.h"

namespace morvane {
namespace {

// Warning with the warning icon and an OK button; error likewise.
constexpr int kWarningMessage = INSTALLMESSAGE_WARNING | MB_ICONWARNING | MB_OK;
constexpr int kErrorMessage = INSTALLMESSAGE_ERROR | MB_ICONERROR | MB_OK;

void ShowErrorBox(const std::wstring& text) {
    MessageBoxW(GetForegroundWindow(), text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

// A record of n + 1 fields with the argument texts in fields 2 to n + 1; no
// record (0) when it cannot be made or a field cannot be set.
MsiHandle ArgumentRecord(const std::vector<std::wstring>& texts) {
    MsiHandle record(MsiCreateRecord(static_cast<UINT>(texts.size() + 1)));
    if (!record) return record;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (MsiRecordSetStringW(record.Get(), static_cast<UINT>(i + 2), texts[i].c_str()) !=
            ERROR_SUCCESS) {
            return MsiHandle();
        }
    }
    return record;
}

// What MsiProcessMessage answers when it could not process the message.
constexpr int kNotProcessed = -1;

}  // namespace

bool ReportException(const Exception& e, MSIHANDLE install) {
    if (MsiGetMode(install, MSIRUNMODE_SCHEDULED)) return LogException(e, install);
    ShowException(e, install);
    return true;
}

bool LogException(const Exception& e, MSIHANDLE install) {
    if (install == 0) return true;
    const int answer = e.ErrorNumber == 0 ? LogText(install, e.Message)
                                          : LogErrorNumber(install, e.ErrorNumber, e.Arguments);
    return answer != kNotProcessed;
}

std::wstring SubjectOf(const Exception& e) {
    const std::vector<std::wstring> texts = ArgumentTexts(e.Arguments);
    return texts.empty() ? e.Message : texts.front();
}

void ShowException(const Exception& e, MSIHANDLE install) {
    if (install == 0) return;
    if (e.ErrorNumber == 0) {
        ShowErrorBox(e.Message);
        return;
    }
    std::wstring errorTemplate;
    {
        DatabaseView view(install);
        errorTemplate = view.ErrorMessage(e.ErrorNumber);
    }
    if (!errorTemplate.empty()) ShowFormattedError(install, errorTemplate, e.Arguments);
}

namespace {

// `text` as a message of `kind` through the template "[1]".
int SendText(MSIHANDLE install, int kind, const std::wstring& text) {
    if (install == 0) return 0;
    const MsiHandle record(MsiCreateRecord(2));
    if (!record || MsiRecordSetStringW(record.Get(), 0, L"[1]") != ERROR_SUCCESS ||
        MsiRecordSetStringW(record.Get(), 1, text.c_str()) != ERROR_SUCCESS) {
        return kNotProcessed;
    }
    return MsiProcessMessage(install, static_cast<INSTALLMESSAGE>(kind), record.Get());
}

}  // namespace

int LogText(MSIHANDLE install, const std::wstring& text) {
    return SendText(install, kWarningMessage, text);
}

int LogInfo(MSIHANDLE install, const std::wstring& text) {
    return SendText(install, INSTALLMESSAGE_INFO, text);
}

int LogErrorNumber(MSIHANDLE install, int number, const std::wstring& arguments) {
    if (install == 0 || arguments.empty()) return 0;
    const MsiHandle record = ArgumentRecord(ArgumentTexts(arguments));
    if (!record || MsiRecordSetInteger(record.Get(), 1, number) != ERROR_SUCCESS) {
        return kNotProcessed;
    }
    return MsiProcessMessage(install, static_cast<INSTALLMESSAGE>(kErrorMessage), record.Get());
}

bool FormatErrorText(MSIHANDLE install, const std::wstring& errorTemplate,
                     const std::wstring& arguments, std::wstring& text) {
    const MsiHandle record = ArgumentRecord(ArgumentTexts(arguments));
    MsiRecordSetStringW(record.Get(), 0, errorTemplate.c_str());
    return TryReadInstallerText(
        [&](LPWSTR buffer, LPDWORD size) {
            return MsiFormatRecordW(install, record.Get(), buffer, size);
        },
        text);
}

void ShowFormattedError(MSIHANDLE install, const std::wstring& errorTemplate,
                        const std::wstring& arguments) {
    if (install == 0 || arguments.empty()) return;
    std::wstring text;
    if (FormatErrorText(install, errorTemplate, arguments, text)) ShowErrorBox(text);
}

}  // namespace morvane
