#pragma once
#include "CoreMinimal.h"
#include "RenderTargetPool.h"
#include "Math/IntRect.h"
#include "PostProcess/CombineLUTInputs.h"

// What the renderer keeps of a view from frame to frame: the colour-grading
// LUT it built last (and the inputs it was built from), the exposure it
// adapted to, and the luminance history the tone mapper leaves.
class FSceneViewState
{
public:
	bool HasKeptLUT() const { return CombinedLUT.IsValid() && bValidLUT; }
	void ReleaseLUT()
	{
		CombinedLUT = nullptr;
		bValidLUT = false;
	}

	TRefCountPtr<IPooledRenderTarget> CombinedLUT;
	FCombineLUTInputs LUTInputs;
	bool bValidLUT = false;

	// A 1x1 texture holding the adapted exposure (r) and the scene's average luminance (g).
	TRefCountPtr<IPooledRenderTarget> EyeAdaptation;

	TRefCountPtr<IPooledRenderTarget> LuminanceHistory;
	FIntRect LuminanceViewRectHistory;

	uint32 FrameIndex = 0;
};
using FSceneViewStateInterface = FSceneViewState;
