#pragma once
#include "CoreMinimal.h"
#include "UObject/Class.h"

// What a world is for.
namespace EWorldType
{
	enum Type : uint8
	{
		None,
		Game,
		Editor,
		PIE,
		EditorPreview,
		GamePreview,
		GameRPC,
		Inactive
	};
	const TCHAR* ToString(Type WorldType);
}

// Why an actor leaves play.
namespace EEndPlayReason
{
	enum Type : uint8
	{
		Destroyed,
		LevelTransition,
		EndPlayInEditor,
		RemovedFromWorld,
		Quit
	};
}
template <> UEnum* StaticEnum<EEndPlayReason::Type>();

// What a spawn does when the new actor would overlap something. The layer has
// no collision geometry, so every method spawns; the choice is kept on the actor.
enum class ESpawnActorCollisionHandlingMethod : uint8
{
	Undefined,
	AlwaysSpawn,
	AdjustIfPossibleButAlwaysSpawn,
	AdjustIfPossibleButDontSpawnIfColliding,
	DontSpawnIfColliding
};
template <> UEnum* StaticEnum<ESpawnActorCollisionHandlingMethod>();

// What a spawn does when the requested name is taken.
enum class ESpawnActorNameMode : uint8
{
	Required_Fatal,
	Required_ErrorAndReturnNull,
	Required_ReturnNull,
	Requested
};

enum ELevelTick
{
	LEVELTICK_TimeOnly = 0,
	LEVELTICK_ViewportsOnly = 1,
	LEVELTICK_All = 2,
	LEVELTICK_PauseTick = 3
};

// How GetWorldFromContextObject treats a missing world.
enum class EGetWorldErrorMode
{
	ReturnNull,
	LogAndReturnNull,
	Assert
};
