/*
 * Draws a box of a volume texture as one instance of two triangles per Z slice, and computes the
 * vertex shader parameters that place the box within the volume.
 */
#include "VolumeRendering.h"
#include "ShaderParameterStruct.h"

IMPLEMENT_GLOBAL_SHADER(FWriteToSliceVS, "/Engine/Private/VolumeRasterize.usf", "WriteToSliceMainVS", SF_Vertex);
IMPLEMENT_GLOBAL_SHADER(FWriteToSliceGS, "/Engine/Private/VolumeRasterize.usf", "WriteToSliceMainGS", SF_Geometry);

FWriteToSliceVS::FParameters FWriteToSliceVS::GetParameters(const FVolumeBounds& B, FIntVector Resolution)
{
	FParameters P;
	// At least 1, so a zero resolution cannot divide by zero below.
	const float RX = (float)std::max(1, Resolution.X), RY = (float)std::max(1, Resolution.Y);
	// Scale, then bias: X from 8 to 24 in a width of 32 gives 0.5 and 0.25.
	P.UVScaleBias = FVector4f((B.MaxX - B.MinX) / RX, (B.MaxY - B.MinY) / RY, B.MinX / RX, B.MinY / RY);
	P.MinZ = B.MinZ;
	return P;
}

void FWriteToSliceVS::SetParameters(FRHICommandList& RHICmdList, const FVolumeBounds& VolumeBounds, FIntVector VolumeResolution) const
{
	const FParameters P = GetParameters(VolumeBounds, VolumeResolution);
	::SetShaderParameters(RHICmdList, this, FParameters::FTypeInfo::GetStructMetadata(), &P);
}

void RasterizeToVolumeTexture(FRHICommandList& RHICmdList, const FVolumeBounds& VolumeBounds)
{
	if (!VolumeBounds.IsValid())
	{
		UE_LOG(LogRHI, Error, "RasterizeToVolumeTexture: empty bounds");
		return;
	}
	RHICmdList.SetViewport((float)VolumeBounds.MinX, (float)VolumeBounds.MinY, 0, (float)VolumeBounds.MaxX, (float)VolumeBounds.MaxY, 1);
	// MaxZ is exclusive: Z from 4 to 10 draws 6 instances.
	RHICmdList.DrawPrimitive(0, 2, (uint32)(VolumeBounds.MaxZ - VolumeBounds.MinZ));
}
