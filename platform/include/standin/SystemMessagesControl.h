// Test control of the stand-in system message table. Only tests include this.
#pragma once

#include <string>

#include "standin/WinTypes.h"

namespace standin {

// Gives `messageId` the text `text` (exactly; add "\r\n" for the system's
// usual ending) until the next reset.
void SetSystemMessage(DWORD messageId, const std::wstring& text);
// Removes the text of `messageId`, built-in or set.
void RemoveSystemMessage(DWORD messageId);
// Blocks handed out by FormatMessageW and not yet given back to LocalFree.
int LiveLocalBlocks();

}  // namespace standin
