#pragma once
#include "GlobalShader.h"
#include "RHIPipelineState.h"
#include "ShaderParameterMacros.h"

// Vertex layouts of the layer's screen and volume passes (no attributes: the
// vertex shaders make their vertices from SV_VertexID).
struct FVertexDeclarationResource
{
	FRHIVertexDeclaration* VertexDeclarationRHI;
};
// Screen rectangles drawn by DrawRectangle.
RENDERCORE_API extern FVertexDeclarationResource GFilterVertexDeclaration;
// Quads of volume slices drawn by RasterizeToVolumeTexture.
RENDERCORE_API extern FVertexDeclarationResource GScreenVertexDeclaration;
RENDERCORE_API extern FVertexDeclarationResource GEmptyVertexDeclaration;

BEGIN_SHADER_PARAMETER_STRUCT(FEmptyShaderParameters, RENDERCORE_API)
END_SHADER_PARAMETER_STRUCT()

// The full-screen vertex shader of screen passes: a rectangle placed by
// DrawRectangle's uniform buffer, with UV and screen position out.
class RENDERCORE_API FScreenPassVS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FScreenPassVS);
	using FParameters = FEmptyShaderParameters;
	SHADER_USE_PARAMETER_STRUCT(FScreenPassVS, FGlobalShader);
};
