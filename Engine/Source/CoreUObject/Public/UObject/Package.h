#pragma once
#include "UObject/Object.h"

// A package: the outermost object of an asset ("/Game/Maps/L_Demo") or the
// transient package.
class UPackage : public UObject
{
public:
	using Super = UObject;
	using ThisClass = UPackage;
	using ThisType = UPackage;
	static UClass* StaticClass();
	static void StaticRegisterReflection(UClass* Class);
	bool bIsFullyLoaded = false;
};
