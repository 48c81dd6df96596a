// Stand-in declarations for the native build; see WinTypes.h.
#pragma once

#include "standin/WinTypes.h"
#include "standin/Modules.h"
#include "standin/SystemMessages.h"
#include "standin/CaseMapping.h"
