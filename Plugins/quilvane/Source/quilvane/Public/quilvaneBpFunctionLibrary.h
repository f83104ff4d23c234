#pragma once
#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "QuilVaneStatics.h"
#include "quilvaneDelegates.h"

class UquilvaneGameInstance;

// The framework's static functions for scripts.
UCLASS()
class QUILVANE_API UquilvaneBpFunctionLibrary : public UBlueprintFunctionLibrary
{
	DECLARE_UCLASS(UquilvaneBpFunctionLibrary, UBlueprintFunctionLibrary)
public:
	// Part of the script interface only: adds nothing and never calls Delegate.
	UFUNCTION(BlueprintCallable)
	static void AddEasingFunction(float playrate, EDemoEaseType easeType, const FEasingDelegate& Delegate);

	UFUNCTION(BlueprintPure)
	// The owning game instance of the game viewport's world; none without one or of another class.
	static UquilvaneGameInstance* QuilVane();
	static float EaseFloat(float In, float Out, EDemoEaseType EaseType, float Alpha);
	UFUNCTION(BlueprintPure)
	static float EaseFloat2(float In, float Out, EDemoEaseType EaseType1, EDemoEaseType EaseType2, float Alpha, float Blend);
	UFUNCTION(BlueprintPure)
	static FQuat EaseQuat(FQuat In, FQuat Out, EDemoEaseType EaseType, float Alpha);
	UFUNCTION(BlueprintPure)
	static FRotator EaseRotator(FRotator In, FRotator Out, EDemoEaseType EaseType, float Alpha);
	UFUNCTION(BlueprintPure)
	static FVector EaseVector(FVector In, FVector Out, EDemoEaseType EaseType, float Alpha);
	UFUNCTION(BlueprintPure)
	static FVector2D EaseVector2D(FVector2D In, FVector2D Out, EDemoEaseType EaseType, float Alpha);

	// Requests the shaders of the game viewport's world, then blocks until
	// every outstanding compilation has finished.
	UFUNCTION(BlueprintCallable)
	// True with OutValue false when the game instance is there (the game never runs in an editor).
	static bool GetWithEditor(bool& OutValue);
	static void RunAllConsoleCommands();
	static void WaitForShaderCompilation();
};
