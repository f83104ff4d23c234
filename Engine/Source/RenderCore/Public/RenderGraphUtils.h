#pragma once
#include "RenderGraphBuilder.h"
#include "ShaderParameterStruct.h"
#include "Math/MathUtility.h"

struct RENDERCORE_API FComputeShaderUtils
{
	static constexpr int32 kGolden2DGroupSize = 8;
	// Vulkan's guaranteed limit of groups in each dimension.
	static constexpr int32 MaxGroupCount = 65535;

	// Groups of GroupSize threads that cover ThreadCount threads.
	static FIntVector GetGroupCount(int32 ThreadCount, int32 GroupSize)
	{
		return FIntVector(FMath::DivideAndRoundUp(ThreadCount, GroupSize), 1, 1);
	}
	static FIntVector GetGroupCount(const FIntPoint& ThreadCount, const FIntPoint& GroupSize)
	{
		return FIntVector(FMath::DivideAndRoundUp(ThreadCount.X, GroupSize.X), FMath::DivideAndRoundUp(ThreadCount.Y, GroupSize.Y), 1);
	}
	static FIntVector GetGroupCount(const FIntPoint& ThreadCount, int32 GroupSize) { return GetGroupCount(ThreadCount, FIntPoint(GroupSize, GroupSize)); }
	static FIntVector GetGroupCount(const FIntVector& ThreadCount, const FIntVector& GroupSize)
	{
		return FIntVector(FMath::DivideAndRoundUp(ThreadCount.X, GroupSize.X), FMath::DivideAndRoundUp(ThreadCount.Y, GroupSize.Y),
		                  FMath::DivideAndRoundUp(ThreadCount.Z, GroupSize.Z));
	}
	static FIntVector GetGroupCount(const FIntVector& ThreadCount, int32 GroupSize) { return GetGroupCount(ThreadCount, FIntVector(GroupSize)); }

	// True when every count is in [1, MaxGroupCount]; else logged.
	static bool ValidateGroupCount(const FIntVector& GroupCount);

	// Sets the shader and its parameters and dispatches.
	template <typename TShaderClass>
	static void Dispatch(FRHICommandList& RHICmdList, const TShaderRef<TShaderClass>& ComputeShader,
	                     const typename TShaderClass::FParameters& Parameters, FIntVector GroupCount)
	{
		if (!ComputeShader.IsValid() || !ValidateGroupCount(GroupCount)) return;
		RHICmdList.SetComputeShader(ComputeShader.GetComputeShader());
		SetShaderParameters(RHICmdList, ComputeShader, Parameters);
		RHICmdList.DispatchComputeShader((uint32)GroupCount.X, (uint32)GroupCount.Y, (uint32)GroupCount.Z);
	}

	// A compute pass of one dispatch. Graph resources the compiled shader does
	// not bind are cleared from Parameters first, so the graph does not track them.
	template <typename TShaderClass>
	static FRDGPass* AddPass(FRDGBuilder& GraphBuilder, FRDGEventName&& PassName, ERDGPassFlags PassFlags,
	                         const TShaderRef<TShaderClass>& ComputeShader, typename TShaderClass::FParameters* Parameters, FIntVector GroupCount)
	{
		if (!ComputeShader.IsValid())
		{
			UE_LOG(LogRDG, Error, "Compute pass %s has no shader", PassName.GetTCHAR());
			return nullptr;
		}
		ClearUnusedGraphResources(ComputeShader, Parameters);
		return GraphBuilder.AddPass(std::move(PassName), Parameters, PassFlags,
			[Parameters, ComputeShader, GroupCount](FRHIComputeCommandList& RHICmdList)
			{
				Dispatch(RHICmdList, ComputeShader, *Parameters, GroupCount);
			});
	}
	template <typename TShaderClass>
	static FRDGPass* AddPass(FRDGBuilder& GraphBuilder, FRDGEventName&& PassName, const TShaderRef<TShaderClass>& ComputeShader,
	                         typename TShaderClass::FParameters* Parameters, FIntVector GroupCount)
	{
		return AddPass(GraphBuilder, std::move(PassName), ERDGPassFlags::Compute, ComputeShader, Parameters, GroupCount);
	}
};
