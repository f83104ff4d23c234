#pragma once
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "RenderGraphResources.h"
#include "ScreenPass.h"

class FRDGBuilder;
class FSceneView;
struct FTonemapInputs;

// The colour-grading LUT hook: takes the view's LUT texture (made or kept
// for the view by the renderer), writes the LUT into it, returns the texture
// the tone mapper reads.
using FCombineLUTsPassCallback = TDelegate<FRDGTextureRef(FRDGBuilder& GraphBuilder, const FSceneView& View, FRDGTextureRef LUTTexture)>;

// The tone-mapper hook: fills the inputs' output target and returns it.
using FTonemapPassCallback = TDelegate<FScreenPassTexture(FRDGBuilder& GraphBuilder, const FSceneView& View, const FTonemapInputs& Inputs)>;
