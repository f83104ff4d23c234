/*
 * Gives Blueprint graphs access to the plugin's helpers. The easing calls pass their arguments
 * unchanged to QuilEase, while the game-related calls start from GEngine and its viewport.
 * QuilVane casts the instance that ViewportGameInstance finds, and GetWithEditor in turn uses
 * QuilVane as its test for a running game.
 */
#include "quilvaneBpFunctionLibrary.h"
#include "AssetCompilingManager.h"
#include "EaseCurves.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Engine/WorldContext.h"
#include "Materials/MaterialInterface.h"
#include "quilvaneGameInstance.h"
#include "quilvanePlayerController.h"

namespace
{
constexpr EFunctionFlags ScriptCallable = FUNC_Public | FUNC_Final | FUNC_BlueprintCallable;
// The pure flag gives a node no execution pins, so it suits functions that only compute or look up
// a value.
constexpr EFunctionFlags ScriptPure = ScriptCallable | FUNC_BlueprintPure;
}

IMPLEMENT_UCLASS(UquilvaneBpFunctionLibrary, "/Script/quilvane", CLASS_None, nullptr)
{
	BF_FUNCTION(AddEasingFunction, ScriptCallable, "playrate", "easeType", "Delegate");
	BF_FUNCTION(QuilVane, ScriptPure);
	BF_FUNCTION(EaseFloat, ScriptPure, "In", "Out", "EaseType", "Alpha");
	BF_FUNCTION(EaseFloat2, ScriptPure, "In", "Out", "EaseType1", "EaseType2", "Alpha", "Blend");
	BF_FUNCTION(EaseQuat, ScriptPure, "In", "Out", "EaseType", "Alpha");
	BF_FUNCTION(EaseRotator, ScriptPure, "In", "Out", "EaseType", "Alpha");
	BF_FUNCTION(EaseVector, ScriptPure, "In", "Out", "EaseType", "Alpha");
	BF_FUNCTION(EaseVector2D, ScriptPure, "In", "Out", "EaseType", "Alpha");
	BF_FUNCTION(GetWithEditor, ScriptPure, "OutValue");
	BF_FUNCTION(RunAllConsoleCommands, ScriptCallable);
	BF_FUNCTION(WaitForShaderCompilation, ScriptCallable);
}

void UquilvaneBpFunctionLibrary::AddEasingFunction(float playrate, EDemoEaseType easeType, const FEasingDelegate& Delegate)
{
}

float UquilvaneBpFunctionLibrary::EaseFloat(float In, float Out, EDemoEaseType EaseType, float Alpha)
{
	return QuilEase::EaseFloat(In, Out, EaseType, Alpha);
}

float UquilvaneBpFunctionLibrary::EaseFloat2(float In, float Out, EDemoEaseType EaseType1, EDemoEaseType EaseType2, float Alpha, float Blend)
{
	return QuilEase::EaseFloat2(In, Out, EaseType1, EaseType2, Alpha, Blend);
}

FQuat UquilvaneBpFunctionLibrary::EaseQuat(FQuat In, FQuat Out, EDemoEaseType EaseType, float Alpha)
{
	return QuilEase::EaseQuat(In, Out, EaseType, Alpha);
}

FRotator UquilvaneBpFunctionLibrary::EaseRotator(FRotator In, FRotator Out, EDemoEaseType EaseType, float Alpha)
{
	return QuilEase::EaseRotator(In, Out, EaseType, Alpha);
}

FVector UquilvaneBpFunctionLibrary::EaseVector(FVector In, FVector Out, EDemoEaseType EaseType, float Alpha)
{
	return QuilEase::EaseVector(In, Out, EaseType, Alpha);
}

FVector2D UquilvaneBpFunctionLibrary::EaseVector2D(FVector2D In, FVector2D Out, EDemoEaseType EaseType, float Alpha)
{
	return QuilEase::EaseVector2D(In, Out, EaseType, Alpha);
}

void UquilvaneBpFunctionLibrary::WaitForShaderCompilation()
{
	// Without an engine or a viewport world there are no world jobs to submit, but the wait below
	// still runs for work that is already queued.
	if (GEngine)
	{
		const FWorldContext* Context = GEngine->GetWorldContextFromGameViewport(GEngine->GameViewport.Get());
		// The same request, with the same mode, as the game instance's CompileAllShaders.
		if (Context && Context->World())
			UMaterialInterface::SubmitRemainingJobsForWorld(Context->World(), EMaterialShaderPrecompileMode::Default);
	}
	// Blocks the calling thread until the queued asset compilation is done. It has to follow the
	// submission above, or the world's jobs would not be covered by the wait.
	FAssetCompilingManager::Get().FinishAllCompilation();
}

namespace
{
UGameInstance* ViewportGameInstance()
{
	// Each step passes null on, so a missing engine, viewport or world gives a null instance
	// instead of a crash.
	UGameViewportClient* Viewport = GEngine ? GEngine->GameViewport.Get() : nullptr;
	UWorld* World = Viewport ? Viewport->GetWorld() : nullptr;
	return World ? World->GetGameInstance() : nullptr;
}
}

// Null also when the running game instance is of another class. Unlike GetDemoGameInstance, this
// looks at the viewport's world alone and does not search the world contexts.
UquilvaneGameInstance* UquilvaneBpFunctionLibrary::QuilVane() { return Cast<UquilvaneGameInstance>(ViewportGameInstance()); }

bool UquilvaneBpFunctionLibrary::GetWithEditor(bool& OutValue)
{
	// OutValue is left untouched on this path, so a caller must test the return value before
	// reading it.
	if (!QuilVane()) return false;
	OutValue = false;
	return true;
}

void UquilvaneBpFunctionLibrary::RunAllConsoleCommands() { AquilvanePlayerController::RunAllConsoleCommands(); }
