// Switching WOW64 file-system redirection off for the calling thread, for the
// length of a scope. A 32-bit thread on 64-bit Windows sees some system
// folders (System32 among them) redirected to their 32-bit counterparts; the
// deferred actions must reach the files the package names, so they hold a
// guard while they read, write, back up and restore files.
#pragma once

#include "filesystem/Win32Api.h"
#include "handles/UniqueHandle.h"

namespace morvane {

// A reference to a loaded module, given back with FreeLibrary.
struct ModuleHandleTraits {
    using Value = HMODULE;
    static Value Invalid() { return nullptr; }
    static void Close(Value module) { FreeLibrary(module); }
};

// The two kernel32 functions that switch redirection, looked up at run time
// because older systems lack them. One instance serves the whole process
// (`Process()`); it keeps one reference to kernel32.dll from the first
// successful lookup until it is destroyed, when the module unloads.
class Wow64Functions {
  public:
    using DisableFunction = BOOL(WINAPI*)(PVOID* oldValue);
    using RevertFunction = BOOL(WINAPI*)(PVOID oldValue);

    Wow64Functions() = default;
    Wow64Functions(const Wow64Functions&) = delete;
    Wow64Functions& operator=(const Wow64Functions&) = delete;

    // The instance all guards share unless they are given another.
    static Wow64Functions& Process();

    // Looks both functions up once: does nothing once a lookup has succeeded.
    // When kernel32.dll cannot be loaded nothing is kept and the next call tries
    // again; a function kernel32 lacks stays null. Never reports an error.
    void LoadWow64Functions();

    bool Loaded() const { return loaded_; }
    DisableFunction Disabler() const { return disable_; }
    RevertFunction Reverter() const { return revert_; }

  private:
    bool loaded_ = false;
    UniqueHandle<ModuleHandleTraits> kernel32_;
    DisableFunction disable_ = nullptr;
    RevertFunction revert_ = nullptr;
};

// Scope object: construction switches redirection off for the calling thread
// where the system can, destruction switches it back on if this guard turned
// it off, also while an exception unwinds. Neither copied nor shared between
// threads; create, use and destroy it on the thread that does the file work.
// No operation reports an error: where the functions are missing or fail, the
// thread keeps whatever redirection state it had.
class RedirectionGuard {
  public:
    RedirectionGuard();
    // Uses `functions` in place of the process-wide lookup (which tests need to
    // see a first lookup again); `functions` must outlive the guard.
    explicit RedirectionGuard(Wow64Functions& functions);
    ~RedirectionGuard();
    RedirectionGuard(const RedirectionGuard&) = delete;
    RedirectionGuard& operator=(const RedirectionGuard&) = delete;

    // Turns redirection off for the calling thread, if the system can.
    void Disable();
    // Turns redirection back on, if this guard turned it off.
    void Revert();

    // True while this guard holds redirection off.
    bool Disabled() const { return disabled_; }

  private:
    Wow64Functions& functions_;
    PVOID oldValue_ = nullptr;
    bool disabled_ = false;
};

}  // namespace morvane
