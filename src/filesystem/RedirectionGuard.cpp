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

Wow64Functions::~Wow64Functions() {
    // Runs in the module's exit processing. The flag and the pointers are left
    // as they are: nothing may switch redirection after this point.
    if (kernel32_ != nullptr) {
        FreeLibrary(kernel32_);
        kernel32_ = nullptr;
    }
}

Wow64Functions& Wow64Functions::Process() {
    // Built on first use, so it is destroyed before the platform state that the
    // first lookup brought into being.
    static Wow64Functions functions;
    return functions;
}

void Wow64Functions::LoadWow64Functions() {
    if (loaded_) return;
    const HMODULE module = LoadLibraryW(L"kernel32.dll");
    // A reference kept from an earlier call would otherwise leak. (Today a kept
    // reference implies the flag is set; this stays right if that changes.)
    if (kernel32_ != nullptr && kernel32_ != module) FreeLibrary(kernel32_);
    kernel32_ = module;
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
