#include "standin/Registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "CaseTables.h"
#include "standin/Faults.h"
#include "standin/RegistryControl.h"

namespace {

constexpr LSTATUS kErrorBadPathname = 161;
constexpr LSTATUS kErrorNoAccess = 998;
// The longest value name Windows accepts, in characters.
constexpr std::size_t kMaxValueName = 16383;
// The longest key name (one path component), in characters.
constexpr std::size_t kMaxKeyName = 255;

// Registry names compare without regard to letter case, folded as the
// system folds every letter of every script, the same mapping LCMapStringW
// gives.
wchar_t Upper(wchar_t c) { return standin::UppercaseOf(c); }

std::wstring Folded(const std::wstring& name) {
    std::wstring out = name;
    for (wchar_t& c : out) c = Upper(c);
    return out;
}

struct Value {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::wstring name;
    // In the order of first creation, which is how a fresh key enumerates.
    std::vector<Value> values;
    // By folded name: subkeys enumerate in that order.
    std::map<std::wstring, std::shared_ptr<Key>> subkeys;
    bool deleted = false;

    Value* FindValue(const std::wstring& valueName) {
        const std::wstring folded = Folded(valueName);
        for (Value& v : values) {
            if (Folded(v.name) == folded) return &v;
        }
        return nullptr;
    }
};

struct OpenKey {
    std::shared_ptr<Key> key;
    REGSAM access = 0;
};

struct State {
    std::recursive_mutex mutex;
    std::shared_ptr<Key> currentUser = std::make_shared<Key>();
    std::shared_ptr<Key> localMachine = std::make_shared<Key>();
    std::shared_ptr<Key> classesRoot = std::make_shared<Key>();
    std::map<HKEY, OpenKey> handles;
    ULONG_PTR nextHandle = 0x1000;
};

State& TheState() {
    static State state;
    return state;
}

const bool registered = [] {
    standin::RegisterReset([] {
        State& s = TheState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        s.currentUser = std::make_shared<Key>();
        s.localMachine = std::make_shared<Key>();
        s.classesRoot = std::make_shared<Key>();
        s.handles.clear();
        s.nextHandle = 0x1000;
    });
    return true;
}();

// The key a handle stands for, with the access it was opened with. Predefined
// roots are always open with every right.
bool Resolve(State& s, HKEY handle, OpenKey& out) {
    if (handle == HKEY_CURRENT_USER) {
        out = OpenKey{s.currentUser, KEY_ALL_ACCESS};
        return true;
    }
    if (handle == HKEY_LOCAL_MACHINE) {
        out = OpenKey{s.localMachine, KEY_ALL_ACCESS};
        return true;
    }
    if (handle == HKEY_CLASSES_ROOT) {
        out = OpenKey{s.classesRoot, KEY_ALL_ACCESS};
        return true;
    }
    const auto it = s.handles.find(handle);
    if (it == s.handles.end()) return false;
    out = it->second;
    return true;
}

// The open key a call on `handle` works on, when the handle is known, its key
// has not been deleted since it was opened, and it was opened with every
// right in `needed` (0: none asked). Otherwise the error Windows gives for
// the first check that fails. The caller holds the lock.
LSTATUS UsableKey(State& s, HKEY handle, REGSAM needed, OpenKey& out) {
    if (!Resolve(s, handle, out)) return ERROR_INVALID_HANDLE;
    if (out.key->deleted) return ERROR_KEY_DELETED;
    if ((out.access & needed) != needed) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// A call on an open key, from its start to its end: holds the registry's
// lock and the key, with `status` ERROR_SUCCESS when the key may be used
// with the rights the call needs (else the error the call gives).
struct KeyCall {
    KeyCall(HKEY handle, REGSAM needed) : lock(TheState().mutex) {
        status = UsableKey(TheState(), handle, needed, open);
    }
    std::lock_guard<std::recursive_mutex> lock;
    OpenKey open;
    LSTATUS status = ERROR_SUCCESS;
};

// A name argument as a text; a null name is the empty one.
std::wstring NameText(LPCWSTR name) { return name != nullptr ? name : L""; }

// Splits a subkey path into its names. A trailing backslash is allowed; a
// leading one, or an empty name inside the path, is not.
LSTATUS SplitPath(LPCWSTR subKey, std::vector<std::wstring>& names) {
    names.clear();
    if (subKey == nullptr || *subKey == 0) return ERROR_SUCCESS;
    const std::wstring path(subKey);
    if (path[0] == L'\\') return kErrorBadPathname;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        if (end == start) return kErrorBadPathname;
        const std::wstring name = path.substr(start, end - start);
        if (name.size() > kMaxKeyName) return ERROR_INVALID_PARAMETER;
        names.push_back(name);
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

// Where RegCreateKeyExW and RegOpenKeyExW start: the usable key `handle`
// stands for and the names of the path `subKey` below it.
LSTATUS ParentAndNames(State& s, HKEY handle, LPCWSTR subKey, OpenKey& parent,
                       std::vector<std::wstring>& names) {
    const LSTATUS usable = UsableKey(s, handle, 0, parent);
    if (usable != ERROR_SUCCESS) return usable;
    return SplitPath(subKey, names);
}

// The key that `names` lead to below `key`. With `create`, a missing key on
// the way is made (and `created`, if given, is set); without, a missing key
// gives null.
std::shared_ptr<Key> Descend(std::shared_ptr<Key> key, const std::vector<std::wstring>& names,
                             bool create = false, bool* created = nullptr) {
    for (const std::wstring& name : names) {
        const std::wstring folded = Folded(name);
        auto it = key->subkeys.find(folded);
        if (it == key->subkeys.end()) {
            if (!create) return nullptr;
            auto fresh = std::make_shared<Key>();
            fresh->name = name;
            it = key->subkeys.emplace(folded, fresh).first;
            if (created != nullptr) *created = true;
        }
        key = it->second;
    }
    return key;
}

HKEY NewHandle(State& s, const std::shared_ptr<Key>& key, REGSAM access) {
    const HKEY handle = reinterpret_cast<HKEY>(s.nextHandle);
    s.nextHandle += 4;
    s.handles[handle] = OpenKey{key, access};
    return handle;
}

// Rights a handle may be opened with; the registry-view flags select a view
// and are not rights.
REGSAM Rights(REGSAM desired) {
    REGSAM rights = desired & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
    // MAXIMUM_ALLOWED and GENERIC_ALL grant every right on the user's keys.
    if (rights & 0x02000000u) rights |= KEY_ALL_ACCESS;
    if (rights & 0x10000000u) rights |= KEY_ALL_ACCESS;
    if (rights & 0x80000000u) rights |= KEY_READ;
    if (rights & 0x40000000u) rights |= KEY_WRITE;
    return rights;
}

// Stores a value's data the way the caller's size says, and reports sizes the
// way RegQueryValueExW does.
LSTATUS CopyData(const Value& v, LPDWORD type, BYTE* data, LPDWORD dataSize) {
    if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    if (type != nullptr) *type = v.type;
    const DWORD size = static_cast<DWORD>(v.data.size());
    if (data != nullptr) {
        if (*dataSize < size) {
            *dataSize = size;
            return ERROR_MORE_DATA;
        }
        if (size > 0) std::memcpy(data, v.data.data(), size);
    }
    if (dataSize != nullptr) *dataSize = size;
    return ERROR_SUCCESS;
}

std::shared_ptr<Key> ControlKey(const std::wstring& keyPath, bool create) {
    State& s = TheState();
    std::vector<std::wstring> names;
    if (SplitPath(keyPath.c_str(), names) != ERROR_SUCCESS) return nullptr;
    return Descend(s.currentUser, names, create);
}

}  // namespace

LSTATUS WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR /*keyClass*/,
                               DWORD /*options*/, REGSAM desired,
                               _SECURITY_ATTRIBUTES* /*security*/, PHKEY result,
                               LPDWORD disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (standin::Enter("RegCreateKeyExW", NameText(subKey))) {
        return standin::FailureError(ERROR_ACCESS_DENIED);
    }
    if (reserved != 0) return ERROR_INVALID_PARAMETER;
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    OpenKey parent;
    std::vector<std::wstring> names;
    const LSTATUS usable = ParentAndNames(s, key, subKey, parent, names);
    if (usable != ERROR_SUCCESS) return usable;
    bool created = false;
    *result = NewHandle(s, Descend(parent.key, names, true, &created), Rights(desired));
    if (disposition != nullptr)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM desired,
                             PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (standin::Enter("RegOpenKeyExW", NameText(subKey))) {
        return standin::FailureError(ERROR_ACCESS_DENIED);
    }
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    OpenKey parent;
    std::vector<std::wstring> names;
    const LSTATUS usable = ParentAndNames(s, key, subKey, parent, names);
    if (usable != ERROR_SUCCESS) return usable;
    const std::shared_ptr<Key> found = Descend(parent.key, names);
    if (!found) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(s, found, Rights(desired));
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
    if (standin::Enter("RegCloseKey")) return standin::FailureError(ERROR_INVALID_HANDLE);
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) {
        return ERROR_SUCCESS;
    }
    return s.handles.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD /*reserved*/, LPDWORD type,
                                BYTE* data, LPDWORD dataSize) {
    if (standin::Enter("RegQueryValueExW", NameText(valueName))) {
        return standin::FailureError(ERROR_ACCESS_DENIED);
    }
    const KeyCall call(key, KEY_QUERY_VALUE);
    if (call.status != ERROR_SUCCESS) return call.status;
    const OpenKey& open = call.open;
    const Value* v = open.key->FindValue(NameText(valueName));
    if (v == nullptr) return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, type, data, dataSize);
}

LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD /*reserved*/, DWORD type,
                              const BYTE* data, DWORD dataSize) {
    if (standin::Enter("RegSetValueExW", NameText(valueName))) {
        return standin::FailureError(ERROR_ACCESS_DENIED);
    }
    const KeyCall call(key, KEY_SET_VALUE);
    if (call.status != ERROR_SUCCESS) return call.status;
    const OpenKey& open = call.open;
    const std::wstring name = NameText(valueName);
    if (name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
    if (data == nullptr && dataSize != 0) return kErrorNoAccess;
    Value* v = open.key->FindValue(name);
    if (v == nullptr) {
        open.key->values.push_back(Value{name, type, {}});
        v = &open.key->values.back();
    }
    v->type = type;
    v->data.assign(data, data + dataSize);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    if (standin::Enter("RegDeleteValueW", NameText(valueName))) {
        return standin::FailureError(ERROR_ACCESS_DENIED);
    }
    const KeyCall call(key, KEY_SET_VALUE);
    if (call.status != ERROR_SUCCESS) return call.status;
    const OpenKey& open = call.open;
    const std::wstring folded = Folded(NameText(valueName));
    auto& values = open.key->values;
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const Value& v) { return Folded(v.name) == folded; });
    if (it == values.end()) return ERROR_FILE_NOT_FOUND;
    values.erase(it);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameCount,
                             LPDWORD /*reserved*/, LPDWORD type, BYTE* data, LPDWORD dataSize) {
    if (standin::Enter("RegEnumValueW", std::to_wstring(index)))
        return standin::FailureError(ERROR_ACCESS_DENIED);
    if (valueName == nullptr || valueNameCount == nullptr) return ERROR_INVALID_PARAMETER;
    const KeyCall call(key, KEY_QUERY_VALUE);
    if (call.status != ERROR_SUCCESS) return call.status;
    const OpenKey& open = call.open;
    if (index >= open.key->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = open.key->values[index];
    // The count is in characters and must leave room for the closing NUL.
    if (v.name.size() + 1 > *valueNameCount) return ERROR_MORE_DATA;
    std::copy(v.name.begin(), v.name.end(), valueName);
    valueName[v.name.size()] = 0;
    *valueNameCount = static_cast<DWORD>(v.name.size());
    return CopyData(v, type, data, dataSize);
}

LSTATUS WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameCount,
                             LPDWORD /*reserved*/, LPWSTR keyClass, LPDWORD classCount,
                             _FILETIME* /*lastWriteTime*/) {
    if (standin::Enter("RegEnumKeyExW", std::to_wstring(index)))
        return standin::FailureError(ERROR_ACCESS_DENIED);
    if (name == nullptr || nameCount == nullptr) return ERROR_INVALID_PARAMETER;
    const KeyCall call(key, KEY_ENUMERATE_SUB_KEYS);
    if (call.status != ERROR_SUCCESS) return call.status;
    const OpenKey& open = call.open;
    if (index >= open.key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = open.key->subkeys.begin();
    std::advance(it, index);
    const std::wstring& subName = it->second->name;
    if (subName.size() + 1 > *nameCount) return ERROR_MORE_DATA;
    std::copy(subName.begin(), subName.end(), name);
    name[subName.size()] = 0;
    *nameCount = static_cast<DWORD>(subName.size());
    // Stand-in keys have no class.
    if (keyClass != nullptr && classCount != nullptr && *classCount > 0) keyClass[0] = 0;
    if (classCount != nullptr) *classCount = 0;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    if (standin::Enter("RegDeleteKeyW", NameText(subKey))) {
        return standin::FailureError(ERROR_ACCESS_DENIED);
    }
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    const KeyCall call(key, 0);
    if (call.status != ERROR_SUCCESS) return call.status;
    const OpenKey& open = call.open;
    std::vector<std::wstring> names;
    const LSTATUS split = SplitPath(subKey, names);
    if (split != ERROR_SUCCESS) return split;
    // An empty subkey names the key itself, which cannot be deleted through
    // a predefined root.
    if (names.empty()) return ERROR_ACCESS_DENIED;
    const std::wstring last = names.back();
    names.pop_back();
    const std::shared_ptr<Key> parent = Descend(open.key, names);
    if (!parent) return ERROR_FILE_NOT_FOUND;
    const auto it = parent->subkeys.find(Folded(last));
    if (it == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
    // Windows deletes only leaf keys; their values go with them.
    if (!it->second->subkeys.empty()) return ERROR_ACCESS_DENIED;
    it->second->deleted = true;
    parent->subkeys.erase(it);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classCount, LPDWORD /*reserved*/,
                                LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                                LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                LPDWORD securityDescriptorSize, _FILETIME* /*lastWriteTime*/) {
    if (standin::Enter("RegQueryInfoKeyW")) return standin::FailureError(ERROR_ACCESS_DENIED);
    const KeyCall call(key, KEY_QUERY_VALUE);
    if (call.status != ERROR_SUCCESS) return call.status;
    const OpenKey& open = call.open;
    const Key& k = *open.key;
    if (keyClass != nullptr && classCount != nullptr && *classCount > 0) keyClass[0] = 0;
    if (classCount != nullptr) *classCount = 0;
    if (subKeys != nullptr) *subKeys = static_cast<DWORD>(k.subkeys.size());
    if (maxSubKeyLength != nullptr) {
        std::size_t longest = 0;
        for (const auto& sub : k.subkeys) longest = std::max(longest, sub.second->name.size());
        *maxSubKeyLength = static_cast<DWORD>(longest);
    }
    if (maxClassLength != nullptr) *maxClassLength = 0;
    if (values != nullptr) *values = static_cast<DWORD>(k.values.size());
    std::size_t longestName = 0;
    std::size_t longestData = 0;
    for (const Value& v : k.values) {
        longestName = std::max(longestName, v.name.size());
        longestData = std::max(longestData, v.data.size());
    }
    if (maxValueNameLength != nullptr) *maxValueNameLength = static_cast<DWORD>(longestName);
    if (maxValueLength != nullptr) *maxValueLength = static_cast<DWORD>(longestData);
    if (securityDescriptorSize != nullptr) *securityDescriptorSize = 0;
    return ERROR_SUCCESS;
}

namespace standin {

void CreateRegistryKey(const std::wstring& keyPath) {
    std::lock_guard<std::recursive_mutex> lock(TheState().mutex);
    ControlKey(keyPath, true);
}

void SetRegistryValue(const std::wstring& keyPath, const std::wstring& name, DWORD type,
                      const std::vector<BYTE>& data) {
    std::lock_guard<std::recursive_mutex> lock(TheState().mutex);
    const std::shared_ptr<Key> key = ControlKey(keyPath, true);
    if (!key) return;
    Value* v = key->FindValue(name);
    if (v == nullptr) {
        key->values.push_back(Value{name, type, {}});
        v = &key->values.back();
    }
    v->type = type;
    v->data = data;
}

void SetRegistryText(const std::wstring& keyPath, const std::wstring& name, DWORD type,
                     const std::wstring& text, int terminators) {
    std::vector<BYTE> data;
    auto put = [&data](wchar_t unit) {
        data.push_back(static_cast<BYTE>(unit & 0xFF));
        data.push_back(static_cast<BYTE>((unit >> 8) & 0xFF));
    };
    for (const wchar_t unit : text) put(unit);
    for (int i = 0; i < terminators; ++i) put(0);
    SetRegistryValue(keyPath, name, type, data);
}

bool RegistryKeyExists(const std::wstring& keyPath) {
    std::lock_guard<std::recursive_mutex> lock(TheState().mutex);
    return ControlKey(keyPath, false) != nullptr;
}

bool GetRegistryValue(const std::wstring& keyPath, const std::wstring& name, RegistryValue& value) {
    std::lock_guard<std::recursive_mutex> lock(TheState().mutex);
    const std::shared_ptr<Key> key = ControlKey(keyPath, false);
    if (!key) return false;
    const Value* v = key->FindValue(name);
    if (v == nullptr) return false;
    value.type = v->type;
    value.data = v->data;
    return true;
}

std::vector<std::wstring> RegistryValueNames(const std::wstring& keyPath) {
    std::lock_guard<std::recursive_mutex> lock(TheState().mutex);
    std::vector<std::wstring> names;
    const std::shared_ptr<Key> key = ControlKey(keyPath, false);
    if (key) {
        for (const Value& v : key->values) names.push_back(v.name);
    }
    return names;
}

std::vector<std::wstring> RegistrySubkeyNames(const std::wstring& keyPath) {
    std::lock_guard<std::recursive_mutex> lock(TheState().mutex);
    std::vector<std::wstring> names;
    const std::shared_ptr<Key> key = ControlKey(keyPath, false);
    if (key) {
        for (const auto& sub : key->subkeys) names.push_back(sub.second->name);
    }
    return names;
}

int OpenRegistryHandles() {
    std::lock_guard<std::recursive_mutex> lock(TheState().mutex);
    return static_cast<int>(TheState().handles.size());
}

}  // namespace standin
