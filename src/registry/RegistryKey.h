// One opened or created registry key, closed when it goes out of scope.
#pragma once

#include <string>
#include <vector>

#include "handles/UniqueHandle.h"
#include "registry/RegistryApi.h"

namespace morvane {

// An opened or created key, released with RegCloseKey; null stands for none.
struct RegistryKeyTraits {
    using Value = HKEY;
    static Value Invalid() { return nullptr; }
    static void Close(Value key) { RegCloseKey(key); }
};

// One value of a key as read: its name, type and the size of its data in
// bytes; for REG_SZ and REG_EXPAND_SZ (the latter unexpanded) its text,
// without the one terminating NUL the data usually ends with (NULs inside
// stay).
struct RegistryValue {
    std::wstring name;
    DWORD type = REG_NONE;
    DWORD size = 0;
    std::wstring text;
};

class RegistryKey {
  public:
    // Opens `path` under `root`: with `create`, creates it and every missing
    // key along the path with all access rights; without, opens it for reading
    // only. On failure Handle() is null and every operation does nothing.
    RegistryKey(HKEY root, const std::wstring& path, bool create);

    // Releases the handle, if there is one; Handle() is null afterwards.
    void Close() { handle_.Reset(); }

    // The key it was opened under: borrowed, never closed here.
    HKEY Root() const { return root_; }
    HKEY Handle() const { return handle_.Get(); }
    // What the open or create answered: ERROR_FILE_NOT_FOUND for a key that
    // is not there.
    LSTATUS OpenStatus() const { return status_; }

    // Reads the value `name` with its data, in one call unless the data is
    // longer than a path usually is. The registry's answer: ERROR_SUCCESS
    // with `value` filled in, or why not (ERROR_FILE_NOT_FOUND for a missing
    // value), `value` then unchanged. ERROR_INVALID_HANDLE when not open.
    LSTATUS ReadValue(const std::wstring& name, RegistryValue& value) const;

    // Reads a REG_SZ or REG_EXPAND_SZ value into `out` as ReadValue gives
    // its text. False, with `out` unchanged, when the key is not open, the
    // value is missing, empty or of another type, or cannot be read.
    bool QueryString(const std::wstring& name, std::wstring& out) const;

    // Sets `count` to the number of the key's values. False, with `count`
    // unchanged, when the key is not open or cannot be asked.
    bool CountValues(DWORD& count) const;

    // The key's values with their data, in the registry's enumeration order,
    // of any length the registry allows, each read in one call. A value that
    // cannot be enumerated is left out; the values after it are still
    // listed, and `whole` (when given) becomes false.
    std::vector<RegistryValue> EnumerateValues(bool* whole = nullptr) const;

    // The names of the key's values, as EnumerateValues lists them.
    std::vector<std::wstring> EnumerateValueNames() const;

    // Sets the value `name` to `text` as REG_SZ, with its terminating NUL,
    // replacing a value of that name. False when not open or refused.
    bool SetString(const std::wstring& name, const std::wstring& text) const;
    // Deletes the value `name`; true when it is gone, also when there was
    // none. False when not open or refused.
    bool DeleteValue(const std::wstring& name) const;

    // Deletes the subkey `name` of this key. A subkey that has subkeys of its
    // own is never deleted. Without `evenWithValues` a subkey that holds
    // values is kept too, and the answer is then true. Otherwise the answer is
    // whether the subkey was deleted.
    bool DeleteSubkey(const std::wstring& name, bool evenWithValues) const;

  private:
    HKEY root_ = nullptr;
    LSTATUS status_ = ERROR_SUCCESS;
    UniqueHandle<RegistryKeyTraits> handle_;
};

}  // namespace morvane
