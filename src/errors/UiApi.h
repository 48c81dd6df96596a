// The one door to the user interface (user32), system message texts and the
// COM support the engine's error handling uses. In the native build the
// stand-in platform declares the same functions, types and constants.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <oleauto.h>
#include <comdef.h>
#else
#include "standin/Ui.h"
#endif
