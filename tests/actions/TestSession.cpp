#include "TestSession.h"

#ifndef _WIN32
#include "standin/MsiConditionsControl.h"
#include "standin/MsiControl.h"
#endif

#include <vector>

namespace morvane::test {

std::wstring PropertyOf(MSIHANDLE session, const std::wstring& name) {
    std::vector<wchar_t> buffer(4096, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    if (MsiGetPropertyW(session, name.c_str(), buffer.data(), &size) != ERROR_SUCCESS) {
        return std::wstring();
    }
    return std::wstring(buffer.data(), size);
}

#ifdef _WIN32

PackageSession OpenTestSession() {
    PackageSession session(ThisFolderPackage());
    // Costing resolves the directories and gives the components their states.
    for (const wchar_t* action : {L"CostInitialize", L"FileCost", L"CostFinalize"}) {
        if (session.Get() != 0 && MsiDoActionW(session.Get(), action) != ERROR_SUCCESS) {
            session.Close();
        }
    }
    return session;
}

#else

PackageSession OpenTestSession() {
    PackageSession session(ThisFolderPackage());
    // What product.wxs gives the session once costed.
    const MSIHANDLE handle = session.Get();
    standin::SetSessionProperty(handle, L"ProductCode", kProductCode);
    standin::SetSessionProperty(handle, L"QX_TEST_WORD", L"beta");
    standin::SetSessionProperty(handle, L"INSTALLDIR",
                                L"C:\\Users\\test\\AppData\\Local\\MorvaneSerializerTest\\");
    standin::SetSessionProperty(handle, L"CONFDIR",
                                L"C:\\Users\\test\\AppData\\Local\\MorvaneSerializerTest\\conf\\");
    standin::SetComponentState(handle, L"Comp1", INSTALLSTATE_ABSENT, INSTALLSTATE_LOCAL);
    standin::SetComponentState(handle, L"Comp2", INSTALLSTATE_ABSENT, INSTALLSTATE_UNKNOWN);
    return session;
}

#endif

}  // namespace morvane::test
