// The stand-in installer's handle table, MsiCloseHandle, and the buffer
// protocol shared by every function that returns text.
#include "MsiModel.h"

#include "standin/Faults.h"

namespace standin::msi {
namespace {

struct HandleTable {
    std::map<MSIHANDLE, Object> objects;
    MSIHANDLE next = 1;
};

HandleTable& TheTable() {
    static HandleTable table;
    return table;
}

// Clears every handle between tests. Handle numbers start again at 1 so that
// call logs read the same in every test.
const struct ResetHandles {
    ResetHandles() {
        RegisterReset([] {
            std::lock_guard<std::recursive_mutex> lock(Mutex());
            TheTable().objects.clear();
            TheTable().next = 1;
        });
    }
} resetHandles;

}  // namespace

std::recursive_mutex& Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::map<MSIHANDLE, Object>& Handles() { return TheTable().objects; }

MSIHANDLE AddHandle(Object object) {
    const MSIHANDLE handle = TheTable().next++;
    TheTable().objects.emplace(handle, std::move(object));
    return handle;
}

Session* FindSession(MSIHANDLE handle) {
    const auto* session = Find<std::shared_ptr<Session>>(handle);
    return session == nullptr ? nullptr : session->get();
}

std::shared_ptr<Database> DatabaseOf(MSIHANDLE handle) {
    if (Session* session = FindSession(handle)) return session->database;
    if (const DatabaseRef* ref = Find<DatabaseRef>(handle)) return ref->database;
    return nullptr;
}

std::wstring TextOf(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Integer:
            return std::to_wstring(value.integer());
        case Value::Kind::String:
            return value.text();
        default:
            return std::wstring();
    }
}

UINT CopyOut(const std::wstring& value, LPWSTR buffer, LPDWORD capacity) {
    const DWORD length = static_cast<DWORD>(value.size());
    if (capacity == nullptr) return buffer == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    // Without a buffer the installer only reports the length, and calls that
    // a success: a probe must pass a real buffer to get ERROR_MORE_DATA.
    if (buffer == nullptr) {
        *capacity = length;
        return ERROR_SUCCESS;
    }
    if (length < *capacity) {
        value.copy(buffer, length);
        buffer[length] = L'\0';
        *capacity = length;
        return ERROR_SUCCESS;
    }
    // Too small: what fits is written, truncated and terminated, unless the
    // declared capacity is 0, when the buffer is not touched.
    if (*capacity > 0) {
        value.copy(buffer, *capacity - 1);
        buffer[*capacity - 1] = L'\0';
    }
    *capacity = length;
    return ERROR_MORE_DATA;
}

std::wstring CapacityText(LPDWORD capacity) {
    return capacity == nullptr ? std::wstring(L"-") : std::to_wstring(*capacity);
}

}  // namespace standin::msi

using namespace standin;
using namespace standin::msi;

UINT WINAPI MsiCloseHandle(MSIHANDLE hAny) {
    if (standin::Enter("MsiCloseHandle", std::to_wstring(hAny))) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    // Closing 0 is harmless on Windows.
    if (hAny == 0) return ERROR_SUCCESS;
    return Handles().erase(hAny) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace standin {

MSIHANDLE CreateSession() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return AddHandle(std::make_shared<msi::Session>());
}

bool IsSession(MSIHANDLE handle) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return FindSession(handle) != nullptr;
}

std::size_t OpenHandleCount() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    std::size_t count = 0;
    for (const auto& entry : Handles()) {
        if (!std::holds_alternative<std::shared_ptr<msi::Session>>(entry.second)) ++count;
    }
    return count;
}

bool IsHandleOpen(MSIHANDLE handle) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return Handles().count(handle) == 1;
}

}  // namespace standin
