// Error texts of COM failures, for the message form of an Exception.
#pragma once

#include <string>

#include "errors/UiApi.h"

namespace morvane {

// " COM Error [0x8007000e]: (" + the system's text for `hr` without its closing
// line break + ")". Without a system text the parentheses hold
// "IDispatch error #n" for hr 0x80040201 to 0x8004FFFF (n = hr - 0x80040200),
// else "Unknown error 0x" and hr in upper-case hexadecimal. Never raises: a
// text that cannot be composed gives kComposingFailedText.
std::wstring ComErrorText(HRESULT hr) noexcept;

// With a non-empty description in the error's information object:
// " COM Error [0x%08x]: {description}"; otherwise ComErrorText(error.Error()).
// Never raises, as above.
std::wstring ComErrorText(const _com_error& error) noexcept;

extern const wchar_t* const kComposingFailedText;

}  // namespace morvane
