#include "report/InstallerReporter.h"

#include "report/ErrorReport.h"

namespace morvane {

void InstallerReporter::Report(const Exception& failure) { ReportException(failure, install_); }

void InstallerReporter::Inform(const std::wstring& line) { LogInfo(install_, line); }

}  // namespace morvane
