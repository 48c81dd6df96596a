// The one door to the system's cryptography primitives (bcrypt), of which
// Morvane uses the SHA-256 hash alone. In the native build the stand-in
// platform declares the same functions, types and constants.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include "standin/Hashing.h"
#endif
