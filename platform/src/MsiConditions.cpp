// Stand-in component states and condition evaluation of installer sessions.
// Components are kept here per session handle; properties come from the
// session itself.
#include "standin/MsiConditionsControl.h"

#include "MsiConditionEvaluator.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"

#include <map>
#include <mutex>

namespace standin {
namespace {

using msi::ComponentStates;

// Keeps an installed and an action state for each component name of each session, in one table
// behind one mutex, and answers component and condition queries from it. SetComponentState fills
// the table, and ClearComponents or the registered reset empties it. MsiGetComponentStateW reads
// it through StatesOf. MsiEvaluateConditionW hands the evaluator two callbacks, so property names
// are looked up in the session and component names in this table.
struct ComponentTable {
    std::mutex mutex;
    std::map<MSIHANDLE, std::map<std::wstring, ComponentStates>> bySession;
};

// A function-local static is built on the first call, so the table exists even when another file's
// static initialiser gets here first.
ComponentTable& Components() {
    static ComponentTable table;
    return table;
}

// Returns a copy, so the caller holds nothing that a later change to the table could invalidate.
// An unknown session and an unknown component both give nullopt, and find adds no entry for
// either.
std::optional<ComponentStates> StatesOf(MSIHANDLE session, const std::wstring& name) {
    ComponentTable& t = Components();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto s = t.bySession.find(session);
    if (s == t.bySession.end()) return std::nullopt;
    const auto c = s->second.find(name);
    if (c == s->second.end()) return std::nullopt;
    return c->second;
}

struct ResetComponents {
    ResetComponents() {
        RegisterReset([] {
            ComponentTable& t = Components();
            std::lock_guard<std::mutex> lock(t.mutex);
            t.bySession.clear();
        });
    }
} resetComponents;

}  // namespace

void SetComponentState(MSIHANDLE session, const std::wstring& name, INSTALLSTATE installed,
                       INSTALLSTATE action) {
    ComponentTable& t = Components();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Creates the session's entry on demand without checking the handle; a second call for the
    // same name replaces both states.
    t.bySession[session][name] = ComponentStates{installed, action};
}

void ClearComponents(MSIHANDLE session) {
    ComponentTable& t = Components();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.bySession.erase(session);
}

}  // namespace standin

UINT WINAPI MsiGetComponentStateW(MSIHANDLE hInstall, LPCWSTR szComponent,
                                  INSTALLSTATE* piInstalled, INSTALLSTATE* piAction) {
    const std::wstring name = szComponent != nullptr ? szComponent : L"";
    if (standin::Enter("MsiGetComponentStateW", name)) return ERROR_FUNCTION_FAILED;
    // The handle is judged before the name, so a bad handle with a null name yields
    // ERROR_INVALID_HANDLE.
    if (!standin::IsSession(hInstall)) return ERROR_INVALID_HANDLE;
    if (szComponent == nullptr) return ERROR_INVALID_PARAMETER;
    const auto states = standin::StatesOf(hInstall, name);
    if (!states) return ERROR_UNKNOWN_COMPONENT;
    // Each output pointer is optional; a caller may ask for just one of the two states.
    if (piInstalled != nullptr) *piInstalled = static_cast<INSTALLSTATE>(states->installed);
    if (piAction != nullptr) *piAction = static_cast<INSTALLSTATE>(states->action);
    return ERROR_SUCCESS;
}

MSICONDITION WINAPI MsiEvaluateConditionW(MSIHANDLE hInstall, LPCWSTR szCondition) {
    // A null condition is evaluated exactly like an empty one.
    const std::wstring condition = szCondition != nullptr ? szCondition : L"";
    if (standin::Enter("MsiEvaluateConditionW", condition)) return MSICONDITION_ERROR;
    if (!standin::IsSession(hInstall)) return MSICONDITION_ERROR;
    standin::msi::ConditionContext context;
    context.property = [hInstall](const std::wstring& name) {
        return standin::SessionProperty(hInstall, name);
    };
    context.component = [hInstall](const std::wstring& name) {
        return standin::StatesOf(hInstall, name);
    };
    switch (standin::msi::EvaluateCondition(condition, context)) {
        case standin::msi::ConditionResult::False:
            return MSICONDITION_FALSE;
        case standin::msi::ConditionResult::True:
            return MSICONDITION_TRUE;
        case standin::msi::ConditionResult::None:
            return MSICONDITION_NONE;
        case standin::msi::ConditionResult::Error:
            break;
    }
    return MSICONDITION_ERROR;
}
