#pragma once
#include "ShaderParameterMacros.h"
#include "TonemapperOutputDevice.h"

// The ACES single-stage tone scale of the output transform for a device:
// its minimum, middle and maximum points and the two five-knot quadratic
// B-spline segments between them (log10 domain), as the ACES 1.x output
// transforms define them.
BEGIN_SHADER_PARAMETER_STRUCT(FACESTonemapShaderParameters, )
	SHADER_PARAMETER(FVector4f, ACESMinMaxData)   // (min.x, min.y, max.x, max.y), linear
	SHADER_PARAMETER(FVector4f, ACESMidData)      // (mid.x, mid.y, mid slope, exposure shift)
	SHADER_PARAMETER(FVector4f, ACESCoefsLow_0)   // low segment knots 0..3
	SHADER_PARAMETER(FVector4f, ACESCoefsHigh_0)  // high segment knots 0..3
	SHADER_PARAMETER(float, ACESCoefsLow_4)
	SHADER_PARAMETER(float, ACESCoefsHigh_4)
	SHADER_PARAMETER(float, ACESSceneColorMultiplier)
	SHADER_PARAMETER(float, ACESGamutCompression)
END_SHADER_PARAMETER_STRUCT()

// The tone scale for a peak and floor luminance (nits): the points
// (lookup_ACESmin(Min), Min), (0.18, 4.8) and (lookup_ACESmax(Max), Max),
// with the middle moved to MidLuminance nits when that is above 0.
FACESTonemapShaderParameters ComputeACESTonemapParameters(float MinLuminance, float MaxLuminance, float MidLuminance);
// The current parameters for a device: SDR devices use the 48-nit cinema
// tone scale, HDR devices their peak ("r.HDR.Display.MaxLuminance" when set)
// with a 15-nit middle grey; "r.HDR.Aces.SceneColorMultiplier" and
// "r.HDR.Aces.GamutCompression" are copied as they are.
FACESTonemapShaderParameters GetACESTonemapParameters(EDisplayOutputFormat Device);
// Evaluates the tone scale (for tests and CPU references): nits for a linear AP1 value.
float EvaluateACESTonescale(const FACESTonemapShaderParameters& Parameters, float X);
