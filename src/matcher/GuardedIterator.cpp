#include "matcher/GuardedIterator.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace morvane {

void MatchGuard::Abort() const {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer clears the marks of the frames an exception unwinds
    // only when they lie less than 64 MB deep; marks left behind deeper would
    // be taken for overflows by the code that runs next on that stack. So
    // the whole stack of the matching is cleared here, before the throw (and
    // before the sanitizer's own handling of it, which a noreturn declaration
    // would put in the caller, ahead of this).
    if (stackEnd_ != 0 && stackTop_ > stackEnd_) {
        __asan_unpoison_memory_region(reinterpret_cast<const void*>(stackEnd_),
                                      stackTop_ - stackEnd_);
    }
#endif
    throw MatchAborted{};
}

}  // namespace morvane
