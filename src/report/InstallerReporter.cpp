#include "report/InstallerReporter.h"

#include "errors/LogLines.h"
#include "report/ErrorReport.h"

namespace morvane {

bool InstallerReporter::Deliver(const Exception& failure) {
    return ReportException(failure, install_) || ReportException(failure, install_);
}

void InstallerReporter::Report(const Exception& failure) {
    if (Deliver(failure)) return;
    if (!undelivered_.empty()) undelivered_ += L"\r\n";
    undelivered_ += LogLine::ErrorNotDelivered(SubjectOf(failure));
}

void InstallerReporter::Inform(const std::wstring& line) {
    if (undelivered_.empty()) {
        LogInfo(install_, line);
        return;
    }
    if (LogInfo(install_, undelivered_ + L"\r\n" + line) != -1) undelivered_.clear();
}

}  // namespace morvane
