#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"

// A key of the keyboard (or another device), named as the engine names keys.
USTRUCT(BlueprintType)
struct FKey
{
	DECLARE_USTRUCT_ROOT(FKey)
	FKey() = default;
	FKey(FName InName) : KeyName(InName) {}
	FKey(const char* InName) : KeyName(InName) {}
	bool IsValid() const;
	FName GetFName() const { return KeyName; }
	FString ToString() const { return KeyName.ToString(); }
	friend bool operator==(const FKey& A, const FKey& B) { return A.KeyName == B.KeyName; }
	friend uint32 GetTypeHash(const FKey& K) { return GetTypeHash(K.KeyName); }

	FName KeyName;
};

// The keys the layer knows. A key name outside this list is not valid.
struct EKeys
{
	static const FKey Escape;
	static const FKey SpaceBar;
	static const FKey Enter;
	static const FKey Tab;
	static const FKey BackSpace;
	static const FKey Left;
	static const FKey Right;
	static const FKey Up;
	static const FKey Down;
	static const FKey LeftShift;
	static const FKey LeftControl;
	static const FKey LeftAlt;
	static const FKey F1;
	static const FKey Invalid;
	// Letters "A" to "Z" and digits "Zero" to "Nine" are valid by name too.
	static bool IsKnown(FName Name);
	static TArray<FKey> GetAllKeys();
};
