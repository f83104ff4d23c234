#pragma once
#include "ACESTonemapParameters.h"
#include "ColorManagement/WorkingColorSpace.h"
#include "PostProcessSettings.h"
#include "RenderGraphResources.h"
#include "ScreenPass.h"
#include "TonemapperOutputDevice.h"

class FRDGBuilder;
class FViewInfo;

// Everything the renderer's tone mapper reads.
BEGIN_SHADER_PARAMETER_STRUCT(FTonemapParameters, )
	SHADER_PARAMETER_STRUCT_REF(FWorkingColorSpaceShaderParameters, WorkingColorSpace)
	SHADER_PARAMETER_STRUCT_INCLUDE(FTonemapperOutputDeviceParameters, OutputDevice)
	SHADER_PARAMETER_STRUCT_INCLUDE(FACESTonemapShaderParameters, ACESTonemapParameters)
	SHADER_PARAMETER(FIntPoint, Input_ViewportMin)
	SHADER_PARAMETER(FIntPoint, Input_ViewportMax)
	SHADER_PARAMETER(FVector2f, Input_ExtentInverse)
	SHADER_PARAMETER(FIntPoint, Output_ViewportMin)
	SHADER_PARAMETER(FIntPoint, Output_ViewportMax)
	SHADER_PARAMETER(FVector2f, Output_ExtentInverse)
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, ColorTexture)
	SHADER_PARAMETER_SAMPLER(SamplerState, ColorSampler)
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, BloomTexture)
	SHADER_PARAMETER_SAMPLER(SamplerState, BloomSampler)
	SHADER_PARAMETER(float, BloomIntensity)
	SHADER_PARAMETER_RDG_TEXTURE(Texture3D, ColorGradingLUT)
	SHADER_PARAMETER_SAMPLER(SamplerState, ColorGradingLUTSampler)
	SHADER_PARAMETER(float, LUTSize)
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, EyeAdaptationTexture)
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, FilmGrainTexture)
	SHADER_PARAMETER(float, FilmGrainIntensity)
	SHADER_PARAMETER(float, Sharpen)
	SHADER_PARAMETER(float, SceneFringeIntensity)
	SHADER_PARAMETER(float, VignetteIntensity)
	// Local exposure: 0 off, 1 bilateral (the grid's edge-aware base blended
	// with the blurred one), 2 the blurred base alone.
	SHADER_PARAMETER(uint32, LocalExposureMode)
	SHADER_PARAMETER(FVector4f, LocalExposureParameters) // highlight contrast, shadow contrast, detail strength, blurred-luminance blend
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, LocalExposureGrid)
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, BlurredLogLuminance)
	SHADER_PARAMETER(uint32, FrameIndex)
END_SHADER_PARAMETER_STRUCT()

// What the renderer hands the one tone-mapper callback of an extension, in
// place of running its own tone mapper.
struct FTonemapInputs
{
	// The output allows unordered access and the view uses compute passes.
	bool bUseCompute = false;
	FTonemapParameters TonemapParameters;
	// "Final Luminance": present exactly when luminance output is on.
	FRDGTextureRef LuminanceTexture = nullptr;
	FScreenPassRenderTarget OutputTarget;
	FScreenPassTextureViewport OutputViewport;
	bool bLocalExposure = false;
	bool bWriteAlphaChannel = false;
	FPostProcessSettings PostProcessSettings;
	FScreenPassTextureViewport InputViewport;
	bool bGammaOnly = false;
	// Never set on this platform family.
	bool bPassThrough = false;
};

// "r.Tonemapper.Sharpen" when not negative, else the settings' Sharpen; clamped to [0, 10].
float GetTonemapperSharpen(const FPostProcessSettings& Settings);
bool IsAlphaPropagationEnabled();
// Luminance output: off for multi-view, on for output devices 0, 3 and 4 while "r.Tonemapper.LuminanceOutput" is on.
bool ShouldOutputLuminance(const FViewInfo& View);
bool ShouldUseLocalExposure(const FPostProcessSettings& Settings);

// The inputs of the tone-mapping stage of a view.
struct FTonemapStageInputs
{
	FScreenPassTexture SceneColor;
	FRDGTextureRef Bloom = nullptr;
	FRDGTextureRef ColorGradingLUT = nullptr;
	FRDGTextureRef EyeAdaptation = nullptr;
	// Both set when ShouldUseLocalExposure holds, else null.
	FRDGTextureRef LocalExposureGrid = nullptr;
	FRDGTextureRef BlurredLogLuminance = nullptr;
	FScreenPassRenderTarget Output;
	bool bGammaOnly = false;
};
// Prepares the tone-mapping parameters and input record, then runs the one
// extension callback subscribed for the view, else the renderer's own tone
// mapper. bOutFromExtension says which ran.
FScreenPassTexture AddTonemapStage(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FTonemapStageInputs& Inputs, bool& bOutFromExtension);
// The renderer's own tone mapper over a prepared record.
FScreenPassTexture AddTonemapPass(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FTonemapInputs& Inputs);
