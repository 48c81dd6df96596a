#include "support/StandinTables.h"

#ifndef _WIN32

#include "standin/MsiControl.h"

namespace morvane::test {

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

}  // namespace morvane::test

#endif
