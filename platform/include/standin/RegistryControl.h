// Test control of the stand-in registry: reads and writes its content around
// the registry functions, and counts the handles left open. Key paths are
// relative to HKEY_CURRENT_USER and use backslashes. Only tests include this.
#pragma once

#include <string>
#include <vector>

#include "standin/WinTypes.h"

namespace standin {

struct RegistryValue {
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Creates the key at `keyPath` with every missing parent.
void CreateRegistryKey(const std::wstring& keyPath);
// Sets a value of the key at `keyPath`, creating the key and its parents.
void SetRegistryValue(const std::wstring& keyPath, const std::wstring& name, DWORD type,
                      const std::vector<BYTE>& data);
// The same for text data: the bytes of `text` in UTF-16 units, followed by
// `terminators` NUL units.
void SetRegistryText(const std::wstring& keyPath, const std::wstring& name, DWORD type,
                     const std::wstring& text, int terminators = 1);

bool RegistryKeyExists(const std::wstring& keyPath);
// False when the key or the value does not exist.
bool GetRegistryValue(const std::wstring& keyPath, const std::wstring& name, RegistryValue& value);
// In enumeration order; empty when the key does not exist.
std::vector<std::wstring> RegistryValueNames(const std::wstring& keyPath);
std::vector<std::wstring> RegistrySubkeyNames(const std::wstring& keyPath);

// The number of key handles opened and not yet closed.
int OpenRegistryHandles();

}  // namespace standin
