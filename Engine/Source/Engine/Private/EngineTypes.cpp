/*
 * Gives world types their text, registers two enums with reflection and decides whether a tick
 * function is due.
 */
#include "Engine/EngineTypes.h"
#include "Engine/EngineBaseTypes.h"
#include "UObject/Reflection.h"

const TCHAR* EWorldType::ToString(Type WorldType)
{
	switch (WorldType)
	{
	case None: return "None";
	case Game: return "Game";
	case Editor: return "Editor";
	case PIE: return "PIE";
	case EditorPreview: return "EditorPreview";
	case GamePreview: return "GamePreview";
	case GameRPC: return "GameRPC";
	case Inactive: return "Inactive";
	}
	return "Unknown";
}

template <> UEnum* StaticEnum<EEndPlayReason::Type>()
{
	static UEnum* En = ::ReflectionDetail::RegisterEnum("/Script/Engine", "EEndPlayReason",
		{"Destroyed", "LevelTransition", "EndPlayInEditor", "RemovedFromWorld", "Quit"});
	return En;
}
// Forces the registration during static initialisation instead of at the first StaticEnum call.
static const bool BF_EnumRegistered_EEndPlayReason = (StaticEnum<EEndPlayReason::Type>(), true);

IMPLEMENT_UENUM(ESpawnActorCollisionHandlingMethod, "/Script/Engine", "Undefined", "AlwaysSpawn", "AdjustIfPossibleButAlwaysSpawn",
	"AdjustIfPossibleButDontSpawnIfColliding", "DontSpawnIfColliding")

bool FTickFunction::ShouldTick(float DeltaSeconds, bool bPaused)
{
	if (!bRegistered || !bEnabled || (bPaused && !bTickEvenWhenPaused)) return false;
	if (TickInterval <= 0.0f) return true;
	// Time adds up only on calls that pass the checks above. With an interval of 0.1 and steps of
	// 0.06, the second call reaches 0.12 and ticks; the reset drops the extra 0.02.
	TimeSinceLastTick += DeltaSeconds;
	if (TimeSinceLastTick < TickInterval) return false;
	TimeSinceLastTick = 0.0f;
	return true;
}
