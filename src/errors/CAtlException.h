// The failure value of the ATL COM wrappers: a result code. The toolchains this
// system is built with have no ATL, so this is the least of it that the
// engine's handlers use; code that raises it raises this type.
#pragma once

#include "errors/UiApi.h"

namespace morvane {

class CAtlException {
  public:
    explicit CAtlException(HRESULT hr) noexcept : m_hr(hr) {}
    operator HRESULT() const noexcept { return m_hr; }

    HRESULT m_hr;
};

}  // namespace morvane
