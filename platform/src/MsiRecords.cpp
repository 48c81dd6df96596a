// Stand-in installer records: numbered fields from 1, each null, an integer, a
// string or a stream, and field 0, the template that formatting uses.
#include "MsiModel.h"

#include "standin/Faults.h"

#include <cerrno>
#include <cstdlib>

namespace standin::msi {
namespace {

// The largest record the installer creates.
constexpr UINT kMaxFields = 65535;

const struct ResetRecords {
    ResetRecords() {
        // Records live in the handle table, which resets itself.
        RegisterReset([] {});
    }
} resetRecords;

// An integer written as a string field reads back as that integer when the
// whole text is a decimal number in range.
int IntegerOfText(const std::wstring& text) {
    if (text.empty()) return MSI_NULL_INTEGER;
    wchar_t* end = nullptr;
    errno = 0;
    const long long value = std::wcstoll(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != L'\0' || value > 0x7FFFFFFFLL ||
        value <= -0x80000000LL) {
        return MSI_NULL_INTEGER;
    }
    return static_cast<int>(value);
}

}  // namespace
}  // namespace standin::msi

using namespace standin;
using namespace standin::msi;

MSIHANDLE WINAPI MsiCreateRecord(UINT cParams) {
    if (standin::Enter("MsiCreateRecord", std::to_wstring(cParams))) return 0;
    if (cParams > kMaxFields) return 0;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Record record;
    record.fields.resize(static_cast<std::size_t>(cParams) + 1);
    return AddHandle(std::move(record));
}

UINT WINAPI MsiRecordSetStringW(MSIHANDLE hRecord, UINT iField, LPCWSTR szValue) {
    if (standin::Enter("MsiRecordSetStringW", std::to_wstring(iField))) {
        return ERROR_INVALID_HANDLE;
    }
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Record* record = Find<Record>(hRecord);
    if (record == nullptr) return ERROR_INVALID_HANDLE;
    if (iField > record->Count()) return ERROR_INVALID_FIELD;
    record->fields[iField] = szValue == nullptr ? Value() : Value(std::wstring(szValue));
    return ERROR_SUCCESS;
}

UINT WINAPI MsiRecordSetInteger(MSIHANDLE hRecord, UINT iField, int iValue) {
    if (standin::Enter("MsiRecordSetInteger", std::to_wstring(iField))) {
        return ERROR_INVALID_HANDLE;
    }
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Record* record = Find<Record>(hRecord);
    if (record == nullptr) return ERROR_INVALID_HANDLE;
    // The two setters answer a field out of range with different codes.
    if (iField > record->Count()) return ERROR_INVALID_PARAMETER;
    record->fields[iField] = Value(iValue);
    return ERROR_SUCCESS;
}

UINT WINAPI MsiRecordGetStringW(MSIHANDLE hRecord, UINT iField, LPWSTR szValueBuf,
                                LPDWORD pcchValueBuf) {
    if (standin::Enter("MsiRecordGetStringW",
                       std::to_wstring(iField) + L" " + CapacityText(pcchValueBuf))) {
        return ERROR_INVALID_HANDLE;
    }
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const Record* record = Find<Record>(hRecord);
    if (record == nullptr) return ERROR_INVALID_HANDLE;
    // A field beyond the record's count reads as empty text, successfully.
    if (iField > record->Count()) {
        if (pcchValueBuf == nullptr) return ERROR_INVALID_PARAMETER;
        if (szValueBuf != nullptr && *pcchValueBuf > 0) szValueBuf[0] = L'\0';
        *pcchValueBuf = 0;
        return ERROR_SUCCESS;
    }
    // A stream field reads as empty text.
    return CopyOut(TextOf(record->fields[iField]), szValueBuf, pcchValueBuf);
}

int WINAPI MsiRecordGetInteger(MSIHANDLE hRecord, UINT iField) {
    if (standin::Enter("MsiRecordGetInteger", std::to_wstring(iField))) return MSI_NULL_INTEGER;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const Record* record = Find<Record>(hRecord);
    if (record == nullptr || iField > record->Count()) return MSI_NULL_INTEGER;
    const Value& value = record->fields[iField];
    switch (value.kind()) {
        case Value::Kind::Integer:
            return value.integer();
        case Value::Kind::String:
            return IntegerOfText(value.text());
        default:
            return MSI_NULL_INTEGER;
    }
}

UINT WINAPI MsiRecordGetFieldCount(MSIHANDLE hRecord) {
    if (standin::Enter("MsiRecordGetFieldCount")) return static_cast<UINT>(-1);
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const Record* record = Find<Record>(hRecord);
    // An invalid handle answers -1 in an unsigned result.
    if (record == nullptr) return static_cast<UINT>(-1);
    return record->Count();
}

BOOL WINAPI MsiRecordIsNull(MSIHANDLE hRecord, UINT iField) {
    if (standin::Enter("MsiRecordIsNull", std::to_wstring(iField))) return TRUE;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const Record* record = Find<Record>(hRecord);
    if (record == nullptr || iField > record->Count()) return TRUE;
    return record->fields[iField].kind() == Value::Kind::Null ? TRUE : FALSE;
}
