#pragma once
// Where the engine's code looks for the post-process settings.
#include "PostProcessSettings.h"
