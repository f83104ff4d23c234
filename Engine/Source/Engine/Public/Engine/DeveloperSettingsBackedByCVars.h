#pragma once
#include "Engine/DeveloperSettings.h"

// Developer settings whose properties may be mirrored by console variables.
// No property of this layer's settings names a console variable, so there is
// nothing to mirror; the class keeps the engine's hierarchy.
UCLASS(Abstract)
class UDeveloperSettingsBackedByCVars : public UDeveloperSettings
{
	DECLARE_UCLASS(UDeveloperSettingsBackedByCVars, UDeveloperSettings)
public:
	UDeveloperSettingsBackedByCVars() = default;
};
