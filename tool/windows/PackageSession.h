// An installer session on a package, opened the way the tool needs it: the
// package read-only, machine state ignored, no user interface, the given
// properties set as a command line would set them, and costing done, so that
// properties and directories hold what they hold at install time.
#pragma once

#include <string>

#include "cli/PropertySettings.h"
#include "installer/MsiHandle.h"

namespace morvane::tool {

class PackageSession {
  public:
    // False, with a reason in `error`, when the package cannot be opened or
    // costed.
    bool Open(const std::wstring& path, const PropertySettings& properties, std::wstring& error);

    MSIHANDLE Handle() const { return session_.Get(); }
    MSIHANDLE Database() const { return database_.Get(); }

  private:
    // The database outlives the session opened on it.
    MsiHandle database_;
    MsiHandle session_;
};

}  // namespace morvane::tool
