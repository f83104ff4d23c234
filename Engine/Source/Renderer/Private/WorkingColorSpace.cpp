/*
 * Supplies shaders with the matrices between the working colour space, which is sRGB here, and
 * XYZ, AP1 and AP0. The values are computed once and shared through one uniform buffer.
 */
#include "ColorManagement/WorkingColorSpace.h"
#include "ColorManagement/ColorGamuts.h"

IMPLEMENT_GLOBAL_SHADER_PARAMETER_STRUCT(FWorkingColorSpaceShaderParameters, "WorkingColorSpace");

FWorkingColorSpaceShaderParameters GetWorkingColorSpaceShaderParameters()
{
	using namespace ColorGamuts;
	FWorkingColorSpaceShaderParameters P;
	const FMatrix3 ToXYZ = RGBToXYZ(SRGB);
	P.ToXYZ = ToXYZ.ToShader();
	P.FromXYZ = ToXYZ.Inverse().ToShader();
	P.ToAP1 = RGBToRGB(SRGB, AP1).ToShader();
	P.FromAP1 = RGBToRGB(AP1, SRGB).ToShader();
	P.ToAP0 = RGBToRGB(SRGB, AP0).ToShader();
	P.bIsSRGB = 1;
	return P;
}

const TUniformBufferRef<FWorkingColorSpaceShaderParameters>& GetWorkingColorSpaceUniformBuffer()
{
	// Created on the first call and reused from then on, hence the multi-frame usage.
	static const TUniformBufferRef<FWorkingColorSpaceShaderParameters> Buffer =
		TUniformBufferRef<FWorkingColorSpaceShaderParameters>::CreateUniformBufferImmediate(GetWorkingColorSpaceShaderParameters(), UniformBuffer_MultiFrame);
	return Buffer;
}
