#include "filesystem/RedirectionGuard.h"

namespace morvane {
namespace {

// GetProcAddress hands out a generic function pointer; going through the
// parameterless function type is the cast the compiler accepts for any target.
template <typename Function>
Function FunctionFrom(FARPROC address) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

}  // namespace

Wow64Functions& Wow64Functions::Process() {
    // Built on first use, so it is destroyed before the platform state that the
    // first lookup brought into being.
    static Wow64Functions functions;
    return functions;
}

void Wow64Functions::LoadWow64Functions() {
    if (loaded_) return;
    // Each load takes a reference of its own: the one kept from an earlier
    // call, if any, is given back as this one replaces it. (Today a kept
    // reference implies the flag is set; this stays right if that changes.)
    kernel32_.Reset(LoadLibraryW(L"kernel32.dll"));
    const HMODULE module = kernel32_.Get();
    if (module == nullptr) return;
    disable_ =
        FunctionFrom<DisableFunction>(GetProcAddress(module, "Wow64DisableWow64FsRedirection"));
    revert_ = FunctionFrom<RevertFunction>(GetProcAddress(module, "Wow64RevertWow64FsRedirection"));
    loaded_ = true;
}

RedirectionGuard::RedirectionGuard() : RedirectionGuard(Wow64Functions::Process()) {}

RedirectionGuard::RedirectionGuard(Wow64Functions& functions) : functions_(functions) { Disable(); }

RedirectionGuard::~RedirectionGuard() { Revert(); }

void RedirectionGuard::Disable() {
    functions_.LoadWow64Functions();
    const Wow64Functions::DisableFunction disable = functions_.Disabler();
    if (disable == nullptr) return;
    // The result is not examined: a thread the system does not redirect (a
    // 64-bit or a 32-bit-only system) refuses, and then there is nothing to do.
    // The revert with the untouched old value is then equally harmless.
    disable(&oldValue_);
    disabled_ = true;
}

void RedirectionGuard::Revert() {
    if (!disabled_) return;
    functions_.LoadWow64Functions();
    const Wow64Functions::RevertFunction revert = functions_.Reverter();
    if (revert == nullptr) return;
    revert(oldValue_);
    disabled_ = false;
}

}  // namespace morvane
