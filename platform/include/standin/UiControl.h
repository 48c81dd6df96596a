// Test control of the stand-in user interface and COM bits. Only tests include
// this.
#pragma once

#include <string>
#include <vector>

#include "standin/Ui.h"

namespace standin {

struct MessageBoxShown {
    HWND owner = nullptr;
    std::wstring text;
    bool hasCaption = false;
    std::wstring caption;
    UINT type = 0;
};

// Every MessageBoxW call since the last reset, in order.
const std::vector<MessageBoxShown>& MessageBoxes();
// What GetForegroundWindow answers; null after a reset.
void SetForegroundWindowHandle(HWND window);

// A new error information object with one reference, which the caller hands
// on (to a _com_error) or releases.
IErrorInfo* NewErrorInfo(const std::wstring& description);
// Error information objects not yet released, and counted strings not yet
// freed, since the last reset.
int LiveErrorInfos();
int LiveStrings();

}  // namespace standin
