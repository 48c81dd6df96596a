#include "errors/ComErrorText.h"

#include <cstdint>

#include "filesystem/Win32Api.h"
#include "handles/UniqueHandle.h"

namespace morvane {

const wchar_t* const kComposingFailedText =
    L"An exception was thrown while composing the exception message.";

namespace {

constexpr std::uint32_t kFirstDispatchError = 0x80040201u;
constexpr std::uint32_t kLastDispatchError = 0x8004FFFFu;
constexpr std::uint32_t kDispatchErrorBase = 0x80040200u;

std::wstring Hex(std::uint32_t value, std::size_t minimumDigits, bool upper) {
    const wchar_t* const digits = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
    std::wstring text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (text.size() < minimumDigits) text.insert(0, minimumDigits - text.size(), L'0');
    return text;
}

std::wstring Prefix(HRESULT hr) {
    return L" COM Error [0x" + Hex(static_cast<std::uint32_t>(hr), 8, false) + L"]: ";
}

// A text the system allocated for FormatMessageW, freed with LocalFree.
struct SystemTextTraits {
    using Value = wchar_t*;
    static Value Invalid() { return nullptr; }
    static void Close(Value text) { LocalFree(text); }
};

// The system's text for hr with its closing line break removed; false when the
// system has none.
bool SystemText(HRESULT hr, std::wstring& text) {
    UniqueHandle<SystemTextTraits> system;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the
    // address of the text the system allocates.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<LPWSTR>(system.Put()), 0, nullptr);
    if (length == 0 || !system) return false;
    text.assign(system.Get(), length);
    // A lone line feed is kept: only a longer text loses its line break.
    if (text.size() > 1 && text.back() == L'\n') {
        text.pop_back();
        if (!text.empty() && text.back() == L'\r') text.pop_back();
    }
    return true;
}

std::wstring FallbackText(HRESULT hr) {
    const std::uint32_t value = static_cast<std::uint32_t>(hr);
    if (value >= kFirstDispatchError && value <= kLastDispatchError) {
        return L"IDispatch error #" + std::to_wstring(value - kDispatchErrorBase);
    }
    return L"Unknown error 0x" + Hex(value, 1, true);
}

// A reference to a COM error object, given back with Release.
struct ErrorInfoTraits {
    using Value = IErrorInfo*;
    static Value Invalid() { return nullptr; }
    static void Close(Value info) { info->Release(); }
};

// A string the COM runtime allocated, freed with SysFreeString.
struct ComStringTraits {
    using Value = BSTR;
    static Value Invalid() { return nullptr; }
    static void Close(Value text) { SysFreeString(text); }
};

std::wstring Description(const _com_error& error) {
    const UniqueHandle<ErrorInfoTraits> info(error.ErrorInfo());
    if (!info) return std::wstring();
    UniqueHandle<ComStringTraits> description;
    const HRESULT got = info.Get()->GetDescription(description.Put());
    if (FAILED(got) || !description) return std::wstring();
    return std::wstring(description.Get(), SysStringLen(description.Get()));
}

}  // namespace

std::wstring ComErrorText(HRESULT hr) noexcept {
    try {
        std::wstring text;
        if (!SystemText(hr, text)) text = FallbackText(hr);
        return Prefix(hr) + L"(" + text + L")";
    } catch (...) {
        return kComposingFailedText;
    }
}

std::wstring ComErrorText(const _com_error& error) noexcept {
    try {
        const std::wstring description = Description(error);
        if (!description.empty()) return Prefix(error.Error()) + L"{" + description + L"}";
        return ComErrorText(error.Error());
    } catch (...) {
        return kComposingFailedText;
    }
}

}  // namespace morvane
