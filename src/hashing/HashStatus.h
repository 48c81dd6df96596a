// How a failed call of the system's hash functions is reported: the engine's
// Exception (message form), naming the call and its status.
#pragma once

#include "hashing/HashApi.h"

namespace morvane {

// Raises unless `status` is a success of `call`.
void CheckHashStatus(NTSTATUS status, const wchar_t* call);

}  // namespace morvane
