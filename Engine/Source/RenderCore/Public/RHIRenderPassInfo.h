/*
 * Describes the colour targets a pass draws into, with the load, store, clear, mip and layer
 * choice of each.
 */
#pragma once
#include "RHIDefinitions.h"

class FRHITexture;

// The colour targets of one dynamic-rendering pass.
struct FRHIRenderPassInfo
{
	struct FColorEntry
	{
		// A plain pointer that does not keep the texture alive.
		FRHITexture* RenderTarget = nullptr;
		ERenderTargetLoadAction LoadAction = ERenderTargetLoadAction::ENoAction;
		ERenderTargetStoreAction StoreAction = ERenderTargetStoreAction::EStore;
		int32 MipIndex = 0;
		int32 ArraySlice = -1; // -1: every layer, or every slice of a volume (layered rendering)
		float ClearColor[4] = {0, 0, 0, 0};
	};

	FColorEntry ColorRenderTargets[MaxSimultaneousRenderTargets];

	FRHIRenderPassInfo() = default;
	FRHIRenderPassInfo(FRHITexture* Target, ERenderTargetLoadAction Load, int32 MipIndex = 0, int32 ArraySlice = -1)
	{
		ColorRenderTargets[0].RenderTarget = Target;
		ColorRenderTargets[0].LoadAction = Load;
		ColorRenderTargets[0].MipIndex = MipIndex;
		ColorRenderTargets[0].ArraySlice = ArraySlice;
	}
	// Stops at the first null target, so slots must be filled from 0 without gaps: targets in 0
	// and 2 give 1.
	int32 GetNumColorRenderTargets() const
	{
		int32 N = 0;
		while (N < MaxSimultaneousRenderTargets && ColorRenderTargets[N].RenderTarget) ++N;
		return N;
	}
};
