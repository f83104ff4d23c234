#include "Modules/ModuleManager.h"

// The framework module has no start-up or shut-down work of its own.
IMPLEMENT_MODULE(FDefaultModuleImpl, quilvane)
