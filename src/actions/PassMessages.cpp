#include "actions/PassMessages.h"

#include "report/ErrorReport.h"
#include "errors/UiApi.h"
#include "filesystem/Win32Api.h"
#include "installer/ProgressMessages.h"

namespace morvane {
namespace {

// Lines of one information message: the installer writes the text as it
// stands, each line on a line of the log.
constexpr wchar_t kLineBreak[] = L"\r\n";

}  // namespace

void PassMessages::FileBegins(const std::wstring& path) {
    if (install_ == 0) return;
    const unsigned long long now = GetTickCount64();
    if (setStarted_ && now - lastTold_ < kPace) return;
    setStarted_ = true;
    lastTold_ = now;
    SendTicks();
    Answered(ShowActionData(install_, path));
}

void PassMessages::Advanced(int ticks) {
    if (ticks > 0) ticks_ += ticks;
}

void PassMessages::Line(const std::wstring& line) {
    if (install_ == 0) return;
    if (lineCount_ != 0) lines_ += kLineBreak;
    lines_ += line;
    if (++lineCount_ == kLinesPerMessage) SendLines();
}

void PassMessages::SetEnds() {
    SendAll();
    setStarted_ = false;
}

void PassMessages::SendLines() {
    if (lineCount_ == 0) return;
    LogInfo(install_, lines_);
    lines_.clear();
    lineCount_ = 0;
}

void PassMessages::SendAll() {
    SendLines();
    SendTicks();
}

void PassMessages::SendTicks() {
    if (ticks_ == 0) return;
    Answered(AdvanceProgress(install_, ticks_));
    ticks_ = 0;
}

void PassMessages::Answered(int answer) {
    if (answer == IDCANCEL) cancelAsked_ = true;
}

}  // namespace morvane
