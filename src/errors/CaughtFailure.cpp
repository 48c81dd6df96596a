#include "errors/CaughtFailure.h"

#include <exception>

#include "errors/CAtlException.h"
#include "errors/ComErrorText.h"
#include "errors/ErrorReport.h"
#include "errors/Exception.h"

namespace morvane {

void ReportCaughtFailure(MSIHANDLE install, int line) noexcept {
    try {
        try {
            throw;
        } catch (const std::exception&) {
            // Out of memory and the like: there is nothing useful to tell the
            // user, and composing a report would likely fail the same way.
        } catch (const Exception& e) {
            ReportException(e, install);
        } catch (const CAtlException& e) {
            ReportException(Exception(line, ComErrorText(e.m_hr)), install);
        } catch (const _com_error& e) {
            ReportException(Exception(line, ComErrorText(e)), install);
        } catch (...) {
        }
    } catch (...) {
    }
}

}  // namespace morvane
