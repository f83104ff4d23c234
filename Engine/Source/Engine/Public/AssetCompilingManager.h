#pragma once
#include "CoreMinimal.h"

// Finishes every outstanding asset compilation (shaders among them).
class FAssetCompilingManager
{
public:
	static FAssetCompilingManager& Get();
	// Returns when every outstanding compilation is done; the game thread waits.
	void FinishAllCompilation();
	int32 GetNumRemainingAssets() const;
};
