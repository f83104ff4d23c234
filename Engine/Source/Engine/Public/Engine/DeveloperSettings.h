#pragma once
#include "UObject/Reflection.h"

// The base of settings classes shown in the project settings: where they are
// listed (container, category, section). Read through their default objects.
UCLASS(Abstract)
class UDeveloperSettings : public UObject
{
	DECLARE_UCLASS(UDeveloperSettings, UObject)
public:
	UDeveloperSettings() = default;

	// "Project".
	virtual FName GetContainerName() const;
	// CategoryName when set, otherwise the class's configuration name ("Game", "Engine").
	virtual FName GetCategoryName() const;
	// SectionName when set, otherwise the class's name.
	virtual FName GetSectionName() const;

protected:
	FName CategoryName;
	FName SectionName;
};
