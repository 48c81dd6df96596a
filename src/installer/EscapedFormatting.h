// Installer formatting with the values of references escaped, so that a
// property's value put into a pattern cannot break the syntax of the file
// it goes into (an '&' in XML, a '"' in a JSON string).
#pragma once

#include <functional>
#include <string>

#include "installer/MsiApi.h"

namespace morvane {

using ValueEscape = std::function<std::wstring(const std::wstring&)>;

// `text` formatted as FormatText formats it, except that each reference in
// brackets ([PROPERTY], [#File], [%ENV], nested [[P]]...) is first formatted
// on its own and its value passed through `escape`; the escaped value stands
// in the text as literal characters. The escapes of single characters
// ([\[]), [~] and the text outside brackets are formatted as they are.
std::wstring FormatTextEscaped(MSIHANDLE install, const std::wstring& text,
                               const ValueEscape& escape);

// `text` written so that installer formatting gives it back as it is: each
// '[', ']', '{' and '}' as an escape ([\[]).
std::wstring AsLiteralForFormatting(const std::wstring& text);

}  // namespace morvane
