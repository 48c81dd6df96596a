// The stand-in's ANSI code page (Windows-1252) for the A forms of the find
// functions, without going through the logged conversion calls. Internal to
// platform/src.
#pragma once

#include <string>

namespace standin::files {

std::wstring WideFromAnsi(const std::string& bytes);
// Characters that 1252 lacks become their best fit or '?', as with flags 0.
std::string AnsiFromWide(const std::wstring& text);

}  // namespace standin::files
