// Real files for tests, addressed by Windows paths in both builds. In the
// native build the paths live on drive C:, which the stand-in maps to a host
// temporary folder; under Wine they are files of the Wine prefix. These helpers
// go around the product code and the platform layer, so a test can prepare and
// check bytes independently of the code under test.
#pragma once

#include <string>
#include <vector>

namespace morvane::test {

// A fresh, empty directory for the calling test, as an absolute Windows path
// ending in a backslash. It lives in the process's folder in the temporary
// folder (morvane-tests-*), which goes when the process ends; the test main
// removes the test's directories when the test ends, passed or failed. With
// MORVANE_KEEP_TEST_FILES set (not to 0) both are kept, for a look after the run.
std::wstring NewTestDirectory();
// Removes the directories NewTestDirectory made since the last call.
void RemoveTestDirectories();

// Writes `bytes` to the file at `path`, creating missing parent directories.
void WriteBytes(const std::wstring& path, const std::string& bytes);
// The bytes of the file at `path`; records a test failure and returns empty
// text when it cannot be read.
std::string ReadBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
void MakeDirectories(const std::wstring& path);
void RemoveFile(const std::wstring& path);
// Renames a file or folder; records a test failure when it cannot.
void MovePath(const std::wstring& from, const std::wstring& to);
// Names of the entries directly in `directory`, sorted.
std::vector<std::wstring> EntriesOf(const std::wstring& directory);

// Text helpers for readable assertions.
std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& ascii);

}  // namespace morvane::test
