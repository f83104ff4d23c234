/*
 * Links a player to its controller and runs console commands on the player's behalf, passing each
 * one to the engine and collecting the output.
 */
#include "Engine/Player.h"
#include "Engine/Engine.h"
#include "EngineTrace.h"
#include "GameFramework/PlayerController.h"
#include "Misc/OutputDevice.h"

IMPLEMENT_UCLASS(UPlayer, "/Script/Engine", CLASS_Config | CLASS_Transient, "Engine")
{
	BF_PROPERTY(PlayerController, CPF_Transient);
}

// A null InWorld accepts a controller from any world.
APlayerController* UPlayer::GetPlayerController(const UWorld* InWorld) const
{
	if (!PlayerController || (InWorld && PlayerController->GetWorld() != InWorld)) return nullptr;
	return PlayerController.Get();
}

// "a | b" runs as two commands whose output is gathered into one string.
FString UPlayer::ConsoleCommand(const FString& Cmd, bool bWriteToLog)
{
	FStringOutputDevice Output;
	TArray<FString> Lines;
	Cmd.ParseIntoArray(Lines, "|", true);
	for (const FString& RawLine : Lines)
	{
		const FString Line = RawLine.TrimStartAndEnd();
		if (Line.IsEmpty()) continue;
		// Looked up for each command, since an earlier one may have changed the controller or its
		// world.
		UWorld* World = PlayerController ? PlayerController->GetWorld() : nullptr;
		const bool bRecognised = GEngine && GEngine->Exec(World, *Line, Output);
		FEngineTrace::Event("ConsoleCommand", {{"command", *Line}, {"recognised", bRecognised}});
	}
	const FString Result = Output.TrimEnd();
	if (bWriteToLog && !Result.IsEmpty()) UE_LOG(LogPlayerController, Log, "%s", *Result);
	return Result;
}
