// One opened or created registry key, closed when it goes out of scope.
#pragma once

#include <string>
#include <vector>

#include "registry/RegistryApi.h"

namespace morvane {

class RegistryKey {
  public:
    // Opens `path` under `root`: with `create`, creates it and every missing
    // key along the path with all access rights; without, opens it for reading
    // only. On failure Handle() is null and every operation does nothing.
    RegistryKey(HKEY root, const std::wstring& path, bool create);
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;

    // Releases the handle, if there is one; Handle() is null afterwards.
    void Close();

    HKEY Root() const { return root_; }
    HKEY Handle() const { return handle_; }

    // Reads a REG_SZ or REG_EXPAND_SZ value (the latter unexpanded) into
    // `out`, without the one terminating NUL the data usually ends with; NULs
    // inside the data stay. False, with `out` unchanged, when the key is not
    // open, the value is missing, empty or of another type, or cannot be read.
    bool QueryString(const std::wstring& name, std::wstring& out) const;

    // The names of the key's values in the registry's enumeration order, of
    // any length the registry allows. The list ends before the first value
    // that cannot be enumerated.
    std::vector<std::wstring> EnumerateValueNames() const;

    // Deletes the subkey `name` of this key. A subkey that has subkeys of its
    // own is never deleted. Without `evenWithValues` a subkey that holds
    // values is kept too, and the answer is then true. Otherwise the answer is
    // whether the subkey was deleted.
    bool DeleteSubkey(const std::wstring& name, bool evenWithValues) const;

  private:
    HKEY root_ = nullptr;
    HKEY handle_ = nullptr;
};

}  // namespace morvane
