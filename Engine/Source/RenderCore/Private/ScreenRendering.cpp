/*
 * Draws rectangles for screen passes by passing their position and texture coordinates to the
 * vertex shader as uniform parameters; no vertex buffer is bound here. DrawScreenPassRectangle
 * turns two viewports into the plain numbers that DrawRectangle takes, and DrawRectangle checks
 * them, fills the parameters and issues the draw. Bad input is logged and the draw is skipped. A
 * separate check validates compute group counts.
 */
#include "ScreenRendering.h"
#include "CommonRenderResources.h"
#include "ShaderParameterStruct.h"
#include "RenderGraphUtils.h"

IMPLEMENT_GLOBAL_SHADER_PARAMETER_STRUCT(FDrawRectangleParameters, "DrawRectangleParameters");
IMPLEMENT_GLOBAL_SHADER(FScreenPassVS, "/Engine/Private/ScreenPass.usf", "ScreenPassVS", SF_Vertex);

namespace
{
FRHIVertexDeclaration GFilterDeclaration("Filter");
FRHIVertexDeclaration GScreenDeclaration("Screen");
FRHIVertexDeclaration GEmptyDeclaration("Empty");
}
FVertexDeclarationResource GFilterVertexDeclaration{&GFilterDeclaration};
FVertexDeclarationResource GScreenVertexDeclaration{&GScreenDeclaration};
FVertexDeclarationResource GEmptyVertexDeclaration{&GEmptyDeclaration};

void DrawRectangle(FRHICommandList& RHICmdList, float X, float Y, float SizeX, float SizeY, float U, float V, float SizeU, float SizeV,
                   FIntPoint TargetSize, FIntPoint TextureSize, const TShaderRef<FShader>& VertexShader, EDrawRectangleFlags Flags,
                   uint32 InstanceCount)
{
	if (!VertexShader.IsValid() || VertexShader->GetFrequency() != SF_Vertex)
	{
		UE_LOG(LogRHI, Error, "DrawRectangle needs a vertex shader");
		return;
	}
	// Refusing zero sizes here also protects the divisions below.
	if (TargetSize.X <= 0 || TargetSize.Y <= 0 || TextureSize.X <= 0 || TextureSize.Y <= 0)
	{
		UE_LOG(LogRHI, Error, "DrawRectangle: target %dx%d or texture %dx%d is empty", TargetSize.X, TargetSize.Y, TextureSize.X, TextureSize.Y);
		return;
	}
	FDrawRectangleParameters P;
	// Scale comes first and bias second: a 100x50 rectangle at (10, 20) gives (100, 50, 10, 20).
	P.PosScaleBias = FVector4f(SizeX, SizeY, X, Y);
	P.UVScaleBias = FVector4f(SizeU, SizeV, U, V);
	P.InvTargetSizeAndTextureSize = FVector4f(1.0f / TargetSize.X, 1.0f / TargetSize.Y, 1.0f / TextureSize.X, 1.0f / TextureSize.Y);
	uint32 NumPrimitives = 2;
	if (Flags == EDRF_UseTriangleOptimization)
	{
		P.bOneTriangle = 1;
		P.GridSize = FIntPoint(1, 1);
		NumPrimitives = 1;
	}
	else if (Flags == EDRF_UseTesselatedIndexBuffer)
	{
		P.GridSize = FIntPoint(DrawRectangleGridX, DrawRectangleGridY);
		// Each grid cell is two triangles, so a 4x3 grid would need 24 primitives.
		NumPrimitives = DrawRectangleGridX * DrawRectangleGridY * 2;
	}
	else
	{
		P.GridSize = FIntPoint(1, 1);
	}
	// The parameters must be set before the draw that reads them.
	SetUniformBufferParameterImmediate(RHICmdList, VertexShader->GetRHIShader().Get(), P);
	RHICmdList.DrawPrimitive(0, NumPrimitives, InstanceCount);
}

void DrawScreenPassRectangle(FRHICommandList& RHICmdList, const FScreenPassTextureViewport& OutputViewport,
                             const FScreenPassTextureViewport& InputViewport, const TShaderRef<FShader>& VertexShader, EDrawRectangleFlags Flags,
                             uint32 InstanceCount)
{
	if (OutputViewport.IsEmpty() || InputViewport.IsEmpty())
	{
		UE_LOG(LogRHI, Error, "Screen pass with an empty viewport");
		return;
	}
	// The viewport is the output rectangle, so the rectangle starts at its corner.
	const FIntRect& Out = OutputViewport.Rect;
	const FIntRect& In = InputViewport.Rect;
	// The input rectangle stays in texels of the whole texture: (10, 20) to (110, 70) passes U 10,
	// V 20 and size 100x50, while Extent supplies the texture size to divide by.
	DrawRectangle(RHICmdList, 0, 0, (float)Out.Width(), (float)Out.Height(), (float)In.Min.X, (float)In.Min.Y, (float)In.Width(), (float)In.Height(),
	              Out.Size(), InputViewport.Extent, VertexShader, Flags, InstanceCount);
}

bool FComputeShaderUtils::ValidateGroupCount(const FIntVector& G)
{
	// Zero is refused as well as negative and oversized counts, so (64, 0, 1) fails.
	if (G.X > 0 && G.Y > 0 && G.Z > 0 && G.X <= MaxGroupCount && G.Y <= MaxGroupCount && G.Z <= MaxGroupCount) return true;
	UE_LOG(LogRDG, Error, "Group count (%d, %d, %d) is outside [1, %d]", G.X, G.Y, G.Z, MaxGroupCount);
	return false;
}
