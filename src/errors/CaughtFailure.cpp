#include "errors/CaughtFailure.h"

#include <exception>

#include "errors/CAtlException.h"
#include "errors/ComErrorText.h"

namespace morvane {

std::optional<Exception> CaughtException(int line) noexcept {
    try {
        try {
            throw;
        } catch (const std::exception&) {
            // Out of memory and the like: there is nothing useful to tell the
            // user, and composing a report would likely fail the same way.
        } catch (const Exception& e) {
            return e;
        } catch (const CAtlException& e) {
            return Exception(line, ComErrorText(e.m_hr));
        } catch (const _com_error& e) {
            return Exception(line, ComErrorText(e));
        } catch (...) {
        }
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace morvane
