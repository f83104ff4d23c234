#pragma once
#include "CoreMinimal.h"
#include <functional>

class UClass;
class UObject;
struct FAssetDescriptor;

// Content classes: classes made from a descriptor that derive from a native
// (or another content) class, override its defaults and implement its events,
// or declare events of their own, as lists of reflected calls (see
// Content/README.md). They stand in for script graphs.
class FContentClass
{
public:
	// Builds "<Package>.<ShortName>_C" from a descriptor with "Class": "Class";
	// an existing class of that path is returned as it is. Null (logged) when
	// the parent is missing.
	static UClass* Build(const FAssetDescriptor& Descriptor);
	static bool IsContentClass(const UClass* Class);

	// Named targets of script steps besides Self, object paths and classes.
	// "GameInstance" is built in (UGameplayStatics::GetGameInstance of Self).
	static void RegisterTarget(FName Name, std::function<UObject*(UObject* Self)> Resolver);

	// The script variables of an object (its class's "Variables"), as text.
	static bool GetVariableText(UObject* Object, FName Name, FString& OutText);
	static bool SetVariableText(UObject* Object, FName Name, const FString& Text);
};
