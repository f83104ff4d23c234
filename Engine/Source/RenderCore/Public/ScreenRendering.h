#pragma once
#include "RHICommandList.h"
#include "Shader.h"
#include "ShaderParameterMacros.h"

enum EDrawRectangleFlags : uint8
{
	// Two triangles over the rectangle.
	EDRF_Default = 0,
	// One triangle over the whole target, for rectangles that cover it: the
	// viewport's scissor cuts it to the target.
	EDRF_UseTriangleOptimization = 1,
	// A grid of quads over the rectangle, for vertex shaders that vary across it.
	EDRF_UseTesselatedIndexBuffer = 2,
};

// Read by DrawRectangle in "/Engine/Private/ScreenPass.ush".
BEGIN_GLOBAL_SHADER_PARAMETER_STRUCT(FDrawRectangleParameters, RENDERCORE_API)
	SHADER_PARAMETER(FVector4f, PosScaleBias)
	SHADER_PARAMETER(FVector4f, UVScaleBias)
	SHADER_PARAMETER(FVector4f, InvTargetSizeAndTextureSize)
	SHADER_PARAMETER(FIntPoint, GridSize)   // quads across and down
	SHADER_PARAMETER(int32, bOneTriangle)
END_GLOBAL_SHADER_PARAMETER_STRUCT()

// Quads across and down of the tessellated rectangle.
constexpr int32 DrawRectangleGridX = 32;
constexpr int32 DrawRectangleGridY = 16;

// Draws the rectangle (X, Y, SizeX, SizeY), in pixels of the viewport set on
// the list, whose size is TargetSize, with texture coordinates from
// (U, V, SizeU, SizeV) in texels of a TextureSize texture, through
// VertexShader (whose pipeline is set), InstanceCount times.
RENDERCORE_API void DrawRectangle(FRHICommandList& RHICmdList, float X, float Y, float SizeX, float SizeY, float U, float V, float SizeU,
                                  float SizeV, FIntPoint TargetSize, FIntPoint TextureSize, const TShaderRef<FShader>& VertexShader,
                                  EDrawRectangleFlags Flags = EDRF_Default, uint32 InstanceCount = 1);

// The texture extent and the rectangle of it a screen pass reads or writes.
struct FScreenPassTextureViewport
{
	FIntPoint Extent = FIntPoint::ZeroValue;
	FIntRect Rect;

	FScreenPassTextureViewport() = default;
	explicit FScreenPassTextureViewport(FIntRect InRect) : Extent(InRect.Max), Rect(InRect) {}
	FScreenPassTextureViewport(FIntPoint InExtent, FIntRect InRect) : Extent(InExtent), Rect(InRect) {}
	explicit FScreenPassTextureViewport(FIntPoint InExtent) : Extent(InExtent), Rect(FIntPoint::ZeroValue, InExtent) {}

	bool IsEmpty() const { return Rect.IsEmpty() || Extent.X <= 0 || Extent.Y <= 0; }
	bool IsFullscreen() const { return Rect.Min == FIntPoint::ZeroValue && Rect.Max == Extent; }
	bool operator==(const FScreenPassTextureViewport& O) const { return Extent == O.Extent && Rect == O.Rect; }
};

// The screen-pass draw: fills the output viewport's rectangle, which must be
// the viewport set on the list, and maps the input viewport's rectangle onto
// it as texture coordinates. With EDRF_UseTriangleOptimization one triangle
// covers the viewport and its scissor cuts it to the rectangle.
RENDERCORE_API void DrawScreenPassRectangle(FRHICommandList& RHICmdList, const FScreenPassTextureViewport& OutputViewport,
                                            const FScreenPassTextureViewport& InputViewport, const TShaderRef<FShader>& VertexShader,
                                            EDrawRectangleFlags Flags = EDRF_Default, uint32 InstanceCount = 1);
