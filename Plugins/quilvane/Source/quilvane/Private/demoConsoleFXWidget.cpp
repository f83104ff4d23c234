/*
 * Registers a class, adding no flags or reflected members here.
 */
#include "demoConsoleFXWidget.h"

IMPLEMENT_UCLASS(UdemoConsoleFXWidget, "/Script/quilvane", CLASS_None, nullptr) {}
