#include "standin/SystemMessages.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "standin/Faults.h"
#include "standin/Security.h"
#include "standin/SystemMessagesControl.h"

namespace {

// Texts of the stand-in's own system table, worded for this stand-in.
std::map<DWORD, std::wstring> BuiltInTexts() {
    return {
        {0, L"The operation completed successfully.\r\n"},
        {1, L"Incorrect function.\r\n"},
        {2, L"The system cannot find the file specified.\r\n"},
        {3, L"The system cannot find the path specified.\r\n"},
        {5, L"Access is denied.\r\n"},
        {6, L"The handle is invalid.\r\n"},
        {8, L"Not enough memory is available to process this command.\r\n"},
        {14, L"Not enough memory is available to complete this operation.\r\n"},
        {32,
         L"The process cannot access the file because it is being used by another "
         L"process.\r\n"},
        {80, L"The file exists.\r\n"},
        {87, L"The parameter is incorrect.\r\n"},
        {1603, L"Fatal error during installation.\r\n"},
        {0x80004001u, L"Not implemented\r\n"},
        {0x80004003u, L"Invalid pointer\r\n"},
        {0x80004005u, L"Unspecified error\r\n"},
        {0x8000FFFFu, L"Catastrophic failure\r\n"},
    };
}

struct State {
    std::mutex mutex;
    std::map<DWORD, std::wstring> texts = BuiltInTexts();
    std::map<HLOCAL, std::unique_ptr<wchar_t[]>> blocks;
};

State& TheState() {
    static State state;
    return state;
}

const bool registered = [] {
    standin::RegisterReset([] {
        State& s = TheState();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.texts = BuiltInTexts();
        s.blocks.clear();
    });
    return true;
}();

bool FindText(State& s, DWORD messageId, std::wstring& text) {
    auto it = s.texts.find(messageId);
    // A result code of the Win32 facility carries a Win32 code in its low word.
    if (it == s.texts.end() && (messageId & 0xFFFF0000u) == 0x80070000u) {
        it = s.texts.find(messageId & 0xFFFFu);
    }
    if (it == s.texts.end()) return false;
    text = it->second;
    return true;
}

}  // namespace

DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID /*source*/, DWORD messageId, DWORD /*languageId*/,
                            LPWSTR buffer, DWORD size, va_list* /*arguments*/) {
    if (standin::Enter("FormatMessageW", std::to_wstring(messageId))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::wstring text;
    if (!FindText(s, messageId, text)) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const DWORD length = static_cast<DWORD>(text.size());
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
        auto block = std::make_unique<wchar_t[]>(text.size() + 1);
        text.copy(block.get(), text.size());
        wchar_t* const address = block.get();
        s.blocks.emplace(address, std::move(block));
        *reinterpret_cast<wchar_t**>(buffer) = address;
        return length;
    }
    if (size < length + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return length;
}

HLOCAL WINAPI LocalFree(HLOCAL memory) {
    if (standin::Enter("LocalFree")) return memory;
    if (memory == nullptr) return nullptr;
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.blocks.erase(memory) == 0 && !standin::FreeSecurityDescriptor(memory)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    return nullptr;
}

namespace standin {

void SetSystemMessage(DWORD messageId, const std::wstring& text) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.texts[messageId] = text;
}

void RemoveSystemMessage(DWORD messageId) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.texts.erase(messageId);
}

int LiveLocalBlocks() {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.blocks.size());
}

}  // namespace standin
