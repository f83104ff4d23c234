#pragma once
#include "ShaderParameterMacros.h"
#include "RHIUniformBuffer.h"

// The renderer's working colour space (sRGB primaries, D65 white, as
// Rec.709), as the global uniform buffer "WorkingColorSpace". Matrices are
// stored as written in the colour-science literature, so that in HLSL
// mul((float3x3)WorkingColorSpace.ToXYZ, Rgb) converts a column vector.
BEGIN_GLOBAL_SHADER_PARAMETER_STRUCT(FWorkingColorSpaceShaderParameters, )
	SHADER_PARAMETER(FMatrix44f, ToXYZ)
	SHADER_PARAMETER(FMatrix44f, FromXYZ)
	SHADER_PARAMETER(FMatrix44f, ToAP1)
	SHADER_PARAMETER(FMatrix44f, FromAP1)
	SHADER_PARAMETER(FMatrix44f, ToAP0)
	SHADER_PARAMETER(uint32, bIsSRGB)
END_GLOBAL_SHADER_PARAMETER_STRUCT()

// The values for sRGB / Rec.709.
FWorkingColorSpaceShaderParameters GetWorkingColorSpaceShaderParameters();
// The process-wide uniform buffer holding them, made on first use.
const TUniformBufferRef<FWorkingColorSpaceShaderParameters>& GetWorkingColorSpaceUniformBuffer();
