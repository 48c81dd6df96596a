// Stand-in declarations for the native build; see WinTypes.h.
//
// The user-interface calls (message boxes and the foreground window) and the
// small part of COM the error handling uses: counted strings (BSTR), the error
// information object and the COM error value that carries one. Message boxes
// return at once and are recorded for tests (UiControl.h).
#pragma once

#include "standin/WinTypes.h"

using OLECHAR = wchar_t;
using BSTR = OLECHAR*;

#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
HWND WINAPI GetForegroundWindow();

// A counted string: its characters end with a NUL and its length is kept
// with it, so it may hold NULs. Null is the empty string.
BSTR WINAPI SysAllocString(const OLECHAR* text);
BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length);
void WINAPI SysFreeString(BSTR text);
UINT WINAPI SysStringLen(BSTR text);

// The error information object a COM call may leave behind; reference counted.
struct IErrorInfo {
    virtual ULONG WINAPI AddRef() = 0;
    virtual ULONG WINAPI Release() = 0;
    // Hands out a new counted string that the caller frees.
    virtual HRESULT WINAPI GetDescription(BSTR* description) = 0;

  protected:
    ~IErrorInfo() = default;
};

// The failure value COM wrappers raise: a result code and, possibly, an error
// information object, whose reference it holds.
class _com_error {
  public:
    explicit _com_error(HRESULT hr, IErrorInfo* info = nullptr, bool addRef = false) noexcept
        : hr_(hr), info_(info) {
        if (info_ != nullptr && addRef) info_->AddRef();
    }
    _com_error(const _com_error& other) noexcept : hr_(other.hr_), info_(other.info_) {
        if (info_ != nullptr) info_->AddRef();
    }
    _com_error& operator=(const _com_error& other) noexcept {
        if (this != &other) {
            if (other.info_ != nullptr) other.info_->AddRef();
            if (info_ != nullptr) info_->Release();
            hr_ = other.hr_;
            info_ = other.info_;
        }
        return *this;
    }
    virtual ~_com_error() {
        if (info_ != nullptr) info_->Release();
    }

    HRESULT Error() const noexcept { return hr_; }
    // The error information object with one more reference, which the caller
    // releases; null when there is none.
    IErrorInfo* ErrorInfo() const noexcept {
        if (info_ != nullptr) info_->AddRef();
        return info_;
    }

  private:
    HRESULT hr_;
    IErrorInfo* info_;
};
