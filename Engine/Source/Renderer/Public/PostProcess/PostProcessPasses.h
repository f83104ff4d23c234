#pragma once
#include "RenderGraphResources.h"
#include "ScreenPass.h"

class FRDGBuilder;
class FViewInfo;

// The exposure of a view as a 1x1 texture (exposure, average luminance):
// adapted from the view state's last exposure, which it then replaces.
FRDGTextureRef AddExposurePass(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FScreenPassTexture& SceneColor);
// The bloom of a view at half size, or a black 1x1 texture when bloom is off.
FRDGTextureRef AddBloomPasses(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FScreenPassTexture& SceneColor);
// The tone mapper's local-exposure inputs: a bilateral grid of the exposed
// scene's log2 luminance (cells of LocalExposureCellSize pixels, each with
// LocalExposureBins bins side by side in x, texels (sum, count)) and each
// cell's blurred mean log2 luminance. Sizes as in LocalExposureCommon.ush.
constexpr int32 LocalExposureCellSize = 16;
constexpr int32 LocalExposureBins = 16;
struct FLocalExposureTextures
{
	FRDGTextureRef Grid = nullptr;
	FRDGTextureRef BlurredLogLuminance = nullptr;
};
FLocalExposureTextures AddLocalExposurePasses(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FScreenPassTexture& SceneColor,
                                              FRDGTextureRef EyeAdaptation);
// A black 1x1 texture that shaders may read where an input is absent.
FRDGTextureRef CreateBlackDummyTexture(FRDGBuilder& GraphBuilder);
// Copies Input into Output (same size) with a compute pass.
void AddCopyPass(FRDGBuilder& GraphBuilder, FGlobalShaderMap* ShaderMap, FRDGTextureRef Input, FRDGTextureRef Output);
// Draws a straight-alpha UI image over Output (same size, unordered access).
void AddCompositeUIPass(FRDGBuilder& GraphBuilder, FGlobalShaderMap* ShaderMap, FRDGTextureRef UITexture, FRDGTextureRef Output);
