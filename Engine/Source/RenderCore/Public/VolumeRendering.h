#pragma once
#include "CommonRenderResources.h"
#include "RHICommandList.h"

// The part of a volume texture a pass writes, in texels and slices.
struct FVolumeBounds
{
	int32 MinX = 0, MinY = 0, MinZ = 0;
	int32 MaxX = 0, MaxY = 0, MaxZ = 0;

	FVolumeBounds() = default;
	explicit FVolumeBounds(int32 Max) : MaxX(Max), MaxY(Max), MaxZ(Max) {}
	FVolumeBounds(int32 InMinX, int32 InMinY, int32 InMinZ, int32 InMaxX, int32 InMaxY, int32 InMaxZ)
		: MinX(InMinX), MinY(InMinY), MinZ(InMinZ), MaxX(InMaxX), MaxY(InMaxY), MaxZ(InMaxZ) {}
	bool IsValid() const { return MaxX > MinX && MaxY > MinY && MaxZ > MinZ; }
};

// Vertex shader of volume rasterisation: one quad over the bounds per
// instance, the instance naming its slice.
class RENDERCORE_API FWriteToSliceVS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FWriteToSliceVS);
	SHADER_USE_PARAMETER_STRUCT(FWriteToSliceVS, FGlobalShader);
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER(FVector4f, UVScaleBias) // texture coordinates of the bounds in the volume
		SHADER_PARAMETER(int32, MinZ)
	END_SHADER_PARAMETER_STRUCT()

	static FParameters GetParameters(const FVolumeBounds& VolumeBounds, FIntVector VolumeResolution);
	void SetParameters(FRHICommandList& RHICmdList, const FVolumeBounds& VolumeBounds, FIntVector VolumeResolution) const;
};

// Geometry shader of volume rasterisation: routes each quad to its slice.
class RENDERCORE_API FWriteToSliceGS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FWriteToSliceGS);
	using FParameters = FEmptyShaderParameters;
	SHADER_USE_PARAMETER_STRUCT(FWriteToSliceGS, FGlobalShader);
};

// Sets the viewport to the bounds and draws one strip of two triangles with
// one instance per slice; the pipeline (FWriteToSliceVS, FWriteToSliceGS,
// a pixel shader, PT_TriangleStrip) is set by the caller.
RENDERCORE_API void RasterizeToVolumeTexture(FRHICommandList& RHICmdList, const FVolumeBounds& VolumeBounds);
