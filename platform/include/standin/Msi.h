// Stand-in declarations for the native build; see WinTypes.h.
#pragma once

#include "standin/WinTypes.h"
#include "standin/MsiConditions.h"
