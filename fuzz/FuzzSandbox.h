// The stand-in drive C: of a fuzz target: a host folder made once per process
// and removed when it ends, emptied before each input. Files are written and
// compared around the product code, on the host side.
#pragma once

#include <map>
#include <string>

namespace morvane::fuzz {

// Resets every stand-in and empties drive C:, mapping it on first use.
void ResetSandbox();

// Writes `bytes` to `relativePath` (slashes) under the drive's root, making
// its folders.
void WriteSandboxFile(const std::string& relativePath, const std::string& bytes);

// Every file under the drive's root by its relative path, with its bytes.
std::map<std::string, std::string> SandboxFiles();

}  // namespace morvane::fuzz
