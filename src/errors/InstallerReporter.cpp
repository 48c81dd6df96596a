#include "errors/InstallerReporter.h"

#include "errors/ErrorReport.h"

namespace morvane {

void InstallerReporter::Report(const Exception& failure) { ReportException(failure, install_); }

}  // namespace morvane
