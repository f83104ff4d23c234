#pragma once
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "UObject/Reflection.h"
#include "UObject/TableRowBase.h"

class ULevelSequencePlayer;

// What a programme step does.
UENUM(BlueprintType)
enum class EQuilvaneSequenceType : uint8
{
	None,
	PlaySequence,
	PlaySequenceLoop,
	StopSequence,
	LoadLevel,
	InitActor,
	DestoryActor,
	HideLevel,
	Quit,
};
DECLARE_UENUM(EQuilvaneSequenceType)

// One row of the programme data table; the row's name is the table key.
USTRUCT(BlueprintType)
struct FquilvaneSequenceData : public FTableRowBase
{
	DECLARE_USTRUCT(FquilvaneSequenceData, FTableRowBase)

	int32 Bar = 0;
	int32 Beat = 1;
	EQuilvaneSequenceType Action = EQuilvaneSequenceType::None;
	FSoftObjectPath AssetPath;
	FName ReferenceRow;
};

// A programme step at run time. Copying copies the native callback's binding;
// moving hands it over and leaves the source unbound.
USTRUCT(BlueprintType)
struct FdemoSequenceAction
{
	DECLARE_USTRUCT_ROOT(FdemoSequenceAction)

	int32 Bar = 0;
	int32 Beat = 1;
	EQuilvaneSequenceType Action = EQuilvaneSequenceType::None;
	FSoftObjectPath AssetPath;
	UObject* ReferenceObject = nullptr;
	FName RowName;
	FName ReferenceRow;
	FSimpleDelegate NativeCallback;
	ULevelSequencePlayer* LevelSequencePlayer = nullptr;
	bool bLoaded = false;
	bool bShadersCompiled = false;
};
