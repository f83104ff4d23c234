/*
 * Draws a screen pass rectangle, taking the instance count from the view info so that multi-view
 * passes draw both instances.
 */
#include "ScreenPass.h"

void DrawScreenPass(FRHICommandList& RHICmdList, const FScreenPassViewInfo& ViewInfo, const FScreenPassTextureViewport& OutputViewport,
                    const FScreenPassTextureViewport& InputViewport, const TShaderRef<FShader>& VertexShader, EDrawRectangleFlags Flags)
{
	DrawScreenPassRectangle(RHICmdList, OutputViewport, InputViewport, VertexShader, Flags, ViewInfo.InstanceCount);
}
