#pragma once
#include "ShaderParameterMacros.h"

class FSceneViewFamily;

// The output devices the tone mapper encodes for, in the renderer's numbering.
enum class EDisplayOutputFormat : uint8
{
	SDR_sRGB = 0,
	SDR_Rec709 = 1,
	SDR_ExplicitGammaMapping = 2,
	HDR_ACES_1000nit_ST2084 = 3,
	HDR_ACES_2000nit_ST2084 = 4,
	HDR_ACES_1000nit_ScRGB = 5,
	HDR_ACES_2000nit_ScRGB = 6,
	HDR_LinearEXR = 7,
	HDR_LinearNoToneCurve = 8,
	HDR_LinearWithToneCurve = 9,
	MAX
};

enum class EDisplayColorGamut : uint8
{
	sRGB_D65 = 0,
	DCIP3_D65 = 1,
	Rec2020_D65 = 2,
	ACES_D60 = 3,
	ACEScg_D60 = 4,
};

BEGIN_SHADER_PARAMETER_STRUCT(FTonemapperOutputDeviceParameters, )
	SHADER_PARAMETER(FVector3f, InverseGamma)
	SHADER_PARAMETER(uint32, OutputDevice)
	SHADER_PARAMETER(uint32, OutputGamut)
	SHADER_PARAMETER(float, OutputMaxLuminance)
END_SHADER_PARAMETER_STRUCT()

// From the family's output device, "r.TonemapperGamma" (0: 2.2) and
// "r.HDR.Display.MaxLuminance" (0: the device's nominal peak).
FTonemapperOutputDeviceParameters GetTonemapperOutputDeviceParameters(const FSceneViewFamily& Family);
// The nominal peak luminance of an output device, in nits.
float GetOutputDeviceMaxLuminance(EDisplayOutputFormat Device);
