// A helper of the end-to-end tests: appends numbered lines to a file from a
// process of its own, as a program writing its log would, until told to stop.
//
//   e2e_append_lines.exe each FILE STOP   opens FILE for appending for every
//                                         line, closes it again and pauses
//                                         for a millisecond
//   e2e_append_lines.exe held FILE STOP   opens FILE once and keeps it open
//
// Each line is "appended N" (N from 1) and a CRLF. Both modes share reading
// and writing, as such programs do. An open refused because the file is in
// use is tried again a millisecond later; any other failure ends the run.
// The run ends once the file STOP exists (or after two minutes) and prints
// "appended N refused R": the lines written whole, and the opens refused
// while someone held the file.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kLongestRunMilliseconds = 120000;
// The pause between two lines of "each": the file is open for a small part
// of the time, as a program's log is, so that another program's open mostly
// finds it closed.
constexpr DWORD kPauseMilliseconds = 1;

HANDLE OpenForAppending(const std::wstring& file) {
    return CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool AppendLine(HANDLE file, unsigned long number) {
    char line[32];
    const int length = std::snprintf(line, sizeof line, "appended %lu\r\n", number);
    DWORD written = 0;
    return WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr) &&
           written == static_cast<DWORD>(length);
}

bool Stopped(const std::wstring& stop, DWORD started) {
    return GetFileAttributesW(stop.c_str()) != INVALID_FILE_ATTRIBUTES ||
           GetTickCount() - started > kLongestRunMilliseconds;
}

int Run(bool eachLine, const std::wstring& file, const std::wstring& stop) {
    const DWORD started = GetTickCount();
    unsigned long appended = 0;
    unsigned long refused = 0;
    HANDLE held = INVALID_HANDLE_VALUE;
    int result = 0;
    while (!Stopped(stop, started)) {
        if (held == INVALID_HANDLE_VALUE) held = OpenForAppending(file);
        if (held == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_SHARING_VIOLATION) {
                result = 1;
                break;
            }
            ++refused;
            Sleep(1);
            continue;
        }
        if (!AppendLine(held, appended + 1)) {
            result = 1;
            break;
        }
        ++appended;
        if (eachLine) {
            CloseHandle(held);
            held = INVALID_HANDLE_VALUE;
            Sleep(kPauseMilliseconds);
        }
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    std::printf("appended %lu refused %lu\n", appended, refused);
    return result;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return 2;
    int result = 2;
    const std::wstring mode = count > 1 ? arguments[1] : L"";
    if ((mode == L"each" || mode == L"held") && count == 4) {
        result = Run(mode == L"each", arguments[2], arguments[3]);
    }
    LocalFree(arguments);
    return result;
}
