#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "errors/CAtlException.h"
#include "errors/ComErrorText.h"
#include "errors/Exception.h"
#include "filesystem/Win32Api.h"
#include "support/TestFiles.h"

#ifndef _WIN32
#include "standin/UiControl.h"
#endif

namespace morvane {
namespace {

using test::Narrow;

// The system's own text for a code, as the platform gives it; false when it
// has none. Lets the expectations follow whichever system the test runs on.
bool PlatformText(HRESULT hr, std::wstring& text) {
    wchar_t* raw = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<LPWSTR>(&raw), 0, nullptr);
    if (n == 0 || raw == nullptr) return false;
    text.assign(raw, n);
    LocalFree(raw);
    return true;
}

// An error information object with the given description and one reference.
IErrorInfo* MakeErrorInfo(const std::wstring& description) {
#ifdef _WIN32
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create))) return nullptr;
    create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
    IErrorInfo* info = nullptr;
    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    create->Release();
    return info;
#else
    return standin::NewErrorInfo(description);
#endif
}

TEST(ComErrorText, TextsWithoutSystemMessageComposeTheirOwn) {
    struct Case {
        const char* name;
        std::uint32_t hr;
        const char* expected;
    };
    const Case cases[] = {
        {"first dispatch code", 0x80040201u, " COM Error [0x80040201]: (IDispatch error #1)"},
        {"last dispatch code", 0x8004FFFFu, " COM Error [0x8004ffff]: (IDispatch error #65023)"},
        {"just below the dispatch range", 0x80040200u,
         " COM Error [0x80040200]: (Unknown error 0x80040200)"},
        {"other failure", 0x8FEDCBA9u, " COM Error [0x8fedcba9]: (Unknown error 0x8FEDCBA9)"},
        // No leading zeros in the unknown form, eight digits in the bracket.
        {"small value", 0x0000ABCDu, " COM Error [0x0000abcd]: (Unknown error 0xABCD)"},
    };
    for (const Case& c : cases) {
        const HRESULT hr = static_cast<HRESULT>(c.hr);
        std::wstring system;
        if (PlatformText(hr, system)) {
            ADD_FAILURE() << "case: " << c.name << ": the system has a text: " << Narrow(system);
            continue;
        }
        EXPECT_EQ(Narrow(ComErrorText(hr)), c.expected) << "case: " << c.name;
    }
}

TEST(ComErrorText, SystemTextGoesInParenthesesWithoutLineBreak) {
    const HRESULT codes[] = {E_OUTOFMEMORY, E_ACCESSDENIED, E_INVALIDARG,
                             static_cast<HRESULT>(0x80070002u)};
    for (const HRESULT hr : codes) {
        std::wstring system;
        ASSERT_TRUE(PlatformText(hr, system)) << "case: " << std::hex << hr;
        ASSERT_GE(system.size(), 2u);
        ASSERT_EQ(system.substr(system.size() - 2), L"\r\n") << "case: " << std::hex << hr;
        system.resize(system.size() - 2);
        char bracket[16];
        snprintf(bracket, sizeof bracket, "%08x", static_cast<unsigned>(hr));
        EXPECT_EQ(Narrow(ComErrorText(hr)),
                  std::string(" COM Error [0x") + bracket + "]: (" + Narrow(system) + ")")
            << "case: " << bracket;
    }
    EXPECT_EQ(Narrow(ComErrorText(E_OUTOFMEMORY)).substr(0, 26), " COM Error [0x8007000e]: (");
}

TEST(ComErrorText, ComErrorWithDescriptionUsesItInBraces) {
    const _com_error error(E_OUTOFMEMORY, MakeErrorInfo(L"Disk full"));
    EXPECT_EQ(Narrow(ComErrorText(error)), " COM Error [0x8007000e]: {Disk full}");
    // The object keeps its information: asking twice gives the same text.
    EXPECT_EQ(Narrow(ComErrorText(error)), " COM Error [0x8007000e]: {Disk full}");
}

TEST(ComErrorText, ComErrorWithoutDescriptionFallsBackToResultCode) {
    struct Case {
        const char* name;
        bool withInfo;
    };
    const Case cases[] = {{"empty description", true}, {"no error information", false}};
    for (const Case& c : cases) {
        const _com_error error(static_cast<HRESULT>(0x80040203u),
                               c.withInfo ? MakeErrorInfo(L"") : nullptr);
        EXPECT_EQ(Narrow(ComErrorText(error)), Narrow(ComErrorText(error.Error())))
            << "case: " << c.name;
        EXPECT_EQ(Narrow(ComErrorText(error)), " COM Error [0x80040203]: (IDispatch error #3)")
            << "case: " << c.name;
    }
    const _com_error outOfMemory(E_OUTOFMEMORY, MakeErrorInfo(L""));
    EXPECT_EQ(ComErrorText(outOfMemory), ComErrorText(E_OUTOFMEMORY));
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// The engine's handlers turn a caught COM failure into a message-form
// Exception with the handler's own line.
Exception Converted(void (*raise)()) {
    try {
        raise();
    } catch (const CAtlException& e) {
        return Exception(ComErrorText(static_cast<HRESULT>(e)));
    } catch (const _com_error& e) {
        return Exception(ComErrorText(e));
    }
    return Exception(L"not raised");
}

TEST(ComErrorText, CaughtComFailuresBecomeMessageExceptions) {
    const Exception fromAtl = Converted([] { throw CAtlException(E_OUTOFMEMORY); });
    EXPECT_EQ(fromAtl.ErrorNumber, 0);
    EXPECT_EQ(fromAtl.Message, ComErrorText(E_OUTOFMEMORY));

    const Exception fromCom =
        Converted([] { throw _com_error(static_cast<HRESULT>(0x80040201u)); });
    EXPECT_EQ(test::Narrow(fromCom.Message), " COM Error [0x80040201]: (IDispatch error #1)");
    EXPECT_TRUE(fromCom.Arguments.empty());
}

}  // namespace
}  // namespace morvane
