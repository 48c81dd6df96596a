#include "support/GiveBackScenario.h"

#ifndef _WIN32

#include "actions/DeferredActions.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"

namespace morvane::test {

const std::string kGiveBackOriginal =
    "[Log]\r\nLevel=debug\r\nSize=10\r\n\r\n[Paths]\r\nHome=C:\\x\r\n";
const std::string kGiveBackLeft =
    "[Log]\r\nLevel=warning\r\nSize=10\r\n\r\n[Paths]\r\nHome=C:\\x\r\n";

std::wstring ActionRun::Lines() const {
    std::wstring lines;
    for (const auto& m : messages) {
        if ((m.type & 0xFF000000) == INSTALLMESSAGE_INFO) lines += m.text + L"\n";
    }
    return lines;
}

std::vector<std::wstring> ActionRun::Numbers() const {
    std::vector<std::wstring> numbers;
    for (const auto& m : messages) {
        if ((m.type & 0xFF000000) == INSTALLMESSAGE_ERROR) numbers.push_back(m.fields.at(1));
    }
    return numbers;
}

ActionRun RunScriptAction(standin::ScriptActionKind kind, const std::wstring& data) {
    const MSIHANDLE session = standin::CreateSession();
    standin::RunAsScriptAction(session, data, kind);
    ActionRun run;
    switch (kind) {
        case standin::ScriptActionKind::Deferred:
            run.result = OnMorvaneConfig(session);
            break;
        case standin::ScriptActionKind::Rollback:
            run.result = OnMorvaneRollback(session);
            break;
        case standin::ScriptActionKind::Commit:
            run.result = OnMorvaneCommit(session);
            break;
    }
    run.messages = standin::MessagesOf(session);
    return run;
}

std::vector<SetRow> GiveBackSets(const std::wstring& dir) {
    return {
        {L"Shared", L"settings.ini", L"", dir,
         SetOption::ApplyOnInstall | SetOption::GiveBackOnUninstall},
        {L"Made", L"made.txt", L"", dir,
         SetOption::ApplyOnInstall | SetOption::GiveBackOnUninstall},
    };
}

std::vector<RuleRow> GiveBackRules() {
    return {
        {L"Shared", L"Level=debug", L"Level=warning", 0, 1, 0},
        {L"Made", L"made by the installation\r\n", L"", RuleOption::CreateIfMissing, 1, 0},
    };
}

std::wstring WithProperty(const std::wstring& data, const std::wstring& name,
                          const std::wstring& value) {
    const std::size_t sections = data.find(L'\x03');
    return data.substr(0, sections) + L'\x02' + RowText({name, value}) + data.substr(sections);
}

}  // namespace morvane::test

#endif
