#pragma once
#include "Logging/LogMacros.h"

// Widget creation, layout building and viewport content.
DECLARE_LOG_CATEGORY_EXTERN(LogUMG, Log, All);
