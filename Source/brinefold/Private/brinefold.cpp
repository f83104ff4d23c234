#include "Modules/ModuleManager.h"

// The project's primary game module: it only registers itself. The project's
// name is data of the build, not set here.
IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, brinefold, "brinefold")
