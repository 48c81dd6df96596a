#include "windows/Console.h"

#include <windows.h>

#include "textfile/TextFileWriter.h"

namespace morvane::tool {
namespace {

void WriteTo(DWORD which, const std::wstring& text) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string bytes = ToUtf8(text);
    std::size_t done = 0;
    // A pipe may take fewer bytes than asked at a time.
    while (done < bytes.size()) {
        if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                       &written, nullptr) ||
            written == 0) {
            return;
        }
        done += written;
    }
}

}  // namespace

void Console::Line(const std::wstring& text) const { Write(text + L"\n"); }

void Console::Write(const std::wstring& text) const {
    WriteTo(STD_OUTPUT_HANDLE, mask_.Apply(text));
}

void ErrorLine(const std::wstring& text) { WriteTo(STD_ERROR_HANDLE, text + L"\n"); }

}  // namespace morvane::tool
