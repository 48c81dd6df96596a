#include "errors/CaughtFailure.h"

#include <exception>
#include <new>
#include <utility>

#include "errors/CAtlException.h"
#include "errors/ComErrorText.h"

namespace morvane {

std::optional<Exception> CaughtException() noexcept {
    try {
        try {
            throw;
        } catch (const std::exception&) {
            // Out of memory and the like: there is nothing useful to tell the
            // user, and composing a report would likely fail the same way.
        } catch (const Exception& e) {
            return e;
        } catch (const CAtlException& e) {
            return Exception(ComErrorText(e.m_hr));
        } catch (const _com_error& e) {
            return Exception(ComErrorText(e));
        } catch (...) {
        }
    } catch (...) {
    }
    return std::nullopt;
}

Exception CaughtFailure(const std::wstring& work) {
    std::optional<Exception> caught = CaughtException();
    if (caught) return std::move(*caught);
    return Exception(work + L" stopped: " + CaughtDescription());
}

std::wstring CaughtDescription() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return L"not enough memory was left.";
    } catch (const std::exception& e) {
        std::wstring text;
        for (const char* c = e.what(); *c != '\0'; ++c) {
            text += static_cast<wchar_t>(static_cast<unsigned char>(*c));
        }
        return text + L".";
    } catch (...) {
    }
    return L"an unknown failure.";
}

}  // namespace morvane
