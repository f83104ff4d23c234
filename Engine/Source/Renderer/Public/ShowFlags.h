/*
 * Plain on/off switches that all start true, so a family draws everything until a caller clears
 * something.
 */
#pragma once
#include "CoreMinimal.h"

// What a view family draws.
struct FEngineShowFlags
{
	bool PostProcessing = true;
	bool Bloom = true;
	bool Tonemapper = true;
	bool ColorGrading = true;
	bool EyeAdaptation = true;
	bool Game = true;

	void SetPostProcessing(bool bValue) { PostProcessing = bValue; }
	void SetBloom(bool bValue) { Bloom = bValue; }
};
