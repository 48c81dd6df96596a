#include "TestSession.h"

#ifndef _WIN32
#include "standin/MsiConditionsControl.h"
#include "standin/MsiControl.h"
#endif

#include <vector>

namespace morvane::test {

TestSession::~TestSession() {
    if (handle_ != 0) MsiCloseHandle(handle_);
}

TestSession& TestSession::operator=(TestSession&& other) noexcept {
    if (this != &other) {
        if (handle_ != 0) MsiCloseHandle(handle_);
        handle_ = other.handle_;
        other.handle_ = 0;
    }
    return *this;
}

std::wstring PropertyOf(MSIHANDLE session, const std::wstring& name) {
    std::vector<wchar_t> buffer(4096, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    if (MsiGetPropertyW(session, name.c_str(), buffer.data(), &size) != ERROR_SUCCESS) {
        return std::wstring();
    }
    return std::wstring(buffer.data(), size);
}

#ifdef _WIN32

TestSession OpenTestSession() {
    // The package was built on the host; Wine shows the host's root as Z:.
    std::wstring path = L"Z:";
    for (const char c : std::string(MORVANE_TEST_PACKAGE)) {
        path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    MSIHANDLE handle = 0;
    if (MsiOpenPackageW(path.c_str(), &handle) != ERROR_SUCCESS) return TestSession();
    TestSession session(handle);
    // Costing resolves the directories and gives the components their states.
    for (const wchar_t* action : {L"CostInitialize", L"FileCost", L"CostFinalize"}) {
        if (MsiDoActionW(handle, action) != ERROR_SUCCESS) return TestSession();
    }
    return session;
}

#else

void CreateSetTable(MSIHANDLE session, const std::wstring& directoryType) {
    standin::CreateTable(session, L"QX_MorvaneSet",
                         {{L"Key", L"s72"},
                          {L"Component", L"s72"},
                          {L"FileName", L"s255"},
                          {L"ExcludedFileName", L"S255"},
                          {L"Directory", directoryType},
                          {L"Options", L"i4"}});
}

void CreateRuleTable(MSIHANDLE session) {
    standin::CreateTable(session, L"QX_Morvane",
                         {{L"MorvaneSet", L"s72"},
                          {L"Order", L"i4"},
                          {L"FindPattern", L"L0"},
                          {L"ReplacePattern", L"L0"},
                          {L"Options", L"i4"},
                          {L"FileEncoding", L"I4"}});
}

namespace {

using standin::MsiCell;

void AddTables(MSIHANDLE session) {
    CreateSetTable(session, L"S72");
    standin::InsertRow(session, L"QX_MorvaneSet",
                       {L"SET1", L"Comp1", L"*.ini", MsiCell::Null(), L"INSTALLDIR", 1});
    standin::InsertRow(session, L"QX_MorvaneSet",
                       {L"SET2", L"Comp2", L"[TXT].txt", L"*.bak", L"CONFDIR", 3});
    standin::InsertRow(session, L"QX_MorvaneSet",
                       {L"SET3", L"Nope", L"a.txt", MsiCell::Null(), MsiCell::Null(), 0});
    CreateRuleTable(session);
    standin::InsertRow(session, L"QX_Morvane",
                       {L"SET1", 2, L"[QX_TEST_WORD]", L"new", 0, MsiCell::Null()});
    standin::InsertRow(session, L"QX_Morvane", {L"SET1", 1, L"old", L"x[\\[]y", 0, 0});
    standin::InsertRow(session, L"QX_Morvane", {L"SET2", -5, MsiCell::Null(), L"gone", 1, 2});
    standin::CreateTable(
        session, L"QX_CondTest",
        {{L"Key", L"s72"}, {L"Condition", L"S255"}, {L"Component", L"S72"}, {L"Value", L"S255"}});
    const wchar_t* const rows[][4] = {
        {L"R1", L"QX_TEST_WORD=\"beta\"", L"Comp1", L"kept"},
        {L"R2", L"QX_TEST_WORD=\"gamma\"", L"Comp1", L"false condition"},
        {L"R3", L"", L"Comp1", L"empty condition"},
        {L"R4", L"(QX_TEST_WORD", L"Comp1", L"bad condition"},
        {L"R5", L"QX_TEST_WORD", L"Comp2", L"component without action"},
        {L"R6", L"QX_TEST_WORD", L"Nope", L"unknown component"},
    };
    for (const auto& row : rows) {
        standin::InsertRow(session, L"QX_CondTest", {row[0], row[1], row[2], row[3]});
    }
}

}  // namespace

TestSession OpenTestSession() {
    const MSIHANDLE handle = standin::CreateSession();
    standin::SetSessionProperty(handle, L"ProductCode", kProductCode);
    standin::SetSessionProperty(handle, L"QX_TEST_WORD", L"beta");
    standin::SetSessionProperty(handle, L"INSTALLDIR",
                                L"C:\\Users\\test\\AppData\\Local\\MorvaneSerializerTest\\");
    standin::SetSessionProperty(handle, L"CONFDIR",
                                L"C:\\Users\\test\\AppData\\Local\\MorvaneSerializerTest\\conf\\");
    standin::SetComponentState(handle, L"Comp1", INSTALLSTATE_ABSENT, INSTALLSTATE_LOCAL);
    standin::SetComponentState(handle, L"Comp2", INSTALLSTATE_ABSENT, INSTALLSTATE_UNKNOWN);
    AddTables(handle);
    return TestSession(handle);
}

#endif

}  // namespace morvane::test
