#pragma once
#include "RHIPipelineState.h"
#include "RHIRenderPassInfo.h"
#include "RHIShaderParameters.h"
#include <vulkan/vulkan.h>

class FVulkanDevice;
class FRHITexture;
class FRHIBuffer;

struct FRHIGPUTiming
{
	FString Name;
	double Milliseconds = 0.0;
};

// Records commands for the device's queue. Barriers are explicit (Transition)
// except that BeginRenderPass moves its targets to ERHIAccess::RTV. Shader
// parameters are pushed as descriptors when the next dispatch or draw is
// recorded; after the first SetShaderParameters of a stage, later calls update
// only the buffers and resources they carry. Submit waits for the GPU, then GPU
// timings are available, and the list may record again.
class FRHICommandList
{
public:
	explicit FRHICommandList(FVulkanDevice& InDevice);
	~FRHICommandList();
	FRHICommandList(const FRHICommandList&) = delete;
	FRHICommandList& operator=(const FRHICommandList&) = delete;

	FVulkanDevice& GetDevice() const { return Device; }
	VkCommandBuffer GetCommandBuffer() const { return CommandBuffer; }

	// Barriers from the tracked state to the new one (always for UAV to UAV,
	// which orders writes; skipped between equal read states).
	void Transition(FRHITexture* Texture, ERHIAccess NewAccess);
	void Transition(FRHIBuffer* Buffer, ERHIAccess NewAccess);

	void BeginRenderPass(const FRHIRenderPassInfo& Info, const char* Name = nullptr);
	void EndRenderPass();
	void SetViewport(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ);
	void SetScissorRect(bool bEnable, int32 MinX, int32 MinY, int32 MaxX, int32 MaxY);

	// Graphics state: the render-target formats come from the pass in progress.
	void SetGraphicsPipelineState(FGraphicsPipelineStateInitializer Initializer);
	// Fills the initializer's target formats from the render pass in progress.
	void ApplyCachedRenderTargets(FGraphicsPipelineStateInitializer& Initializer) const;
	bool IsInsideRenderPass() const { return bInRenderPass; }
	void SetComputeShader(FRHIShader* ComputeShader);
	// Binds a stage's parameters for the next draw or dispatch.
	void SetShaderParameters(FRHIShader* Shader, const FRHIShaderParameters& Parameters);

	void DispatchComputeShader(uint32 GroupsX, uint32 GroupsY, uint32 GroupsZ);
	// Draws NumPrimitives of the pipeline's primitive type, NumInstances times.
	void DrawPrimitive(uint32 BaseVertexIndex, uint32 NumPrimitives, uint32 NumInstances);
	// The same through an index buffer of 32-bit indices; the vertex shader sees
	// the index plus BaseVertexIndex as SV_VertexID.
	void DrawIndexedPrimitive(FRHIBuffer* IndexBuffer, int32 BaseVertexIndex, uint32 FirstInstance, uint32 NumVertices,
	                          uint32 StartIndex, uint32 NumPrimitives, uint32 NumInstances);

	void CopyTexture(FRHITexture* Source, FRHITexture* Dest);
	void CopyTextureToBuffer(FRHITexture* Source, FRHIBuffer* Dest);
	void CopyBufferToTexture(FRHIBuffer* Source, FRHITexture* Dest);

	// A timed region; nested regions are allowed.
	void BeginGPUTimer(const char* Name);
	void EndGPUTimer();

	// Submits the recorded commands, waits for them and starts recording again.
	void Submit();
	// The timings of the last Submit, in the order the regions began.
	const TArray<FRHIGPUTiming>& GetGPUTimings() const { return Timings; }

private:
	struct FPendingWrite
	{
		uint32 Binding = 0;
		VkDescriptorType Type = VK_DESCRIPTOR_TYPE_MAX_ENUM;
		VkDescriptorImageInfo Image{};
		VkDescriptorBufferInfo Buffer{};
	};
	struct FUploadChunk;

	void Begin();
	void EndRenderPassIfNeeded();
	void FlushDescriptors();
	uint8* AllocateUniformMemory(uint32 Size, VkBuffer& OutBuffer, VkDeviceSize& OutOffset);
	void ResetUploads();

	FVulkanDevice& Device;
	VkCommandBuffer CommandBuffer = VK_NULL_HANDLE;
	VkFence Fence = VK_NULL_HANDLE;
	VkQueryPool QueryPool = VK_NULL_HANDLE;
	uint32 MaxQueries = 0;
	bool bRecording = false;
	bool bInRenderPass = false;
	TArray<EPixelFormat> PassFormats;
	TArray<uint8> PassSRGB;
	TSharedPtr<FRHIPipelineState> CurrentPipeline;
	TArray<FPendingWrite> PendingWrites;
	TArray<uint32> WrittenBindings; // bindings given since the pipeline was set
	TArray<TSharedPtr<FRHIPipelineState>> UsedPipelines; // kept until the work is done
	TArray<FUploadChunk*> UploadChunks;
	int32 CurrentChunk = 0;

	struct FTimerRecord { FString Name; uint32 BeginQuery; uint32 EndQuery; };
	TArray<FTimerRecord> TimerRecords;
	TArray<int32> OpenTimers;
	uint32 NextQuery = 0;
	TArray<FRHIGPUTiming> Timings;
};

// The layer records every kind of work on one list.
using FRHIComputeCommandList = FRHICommandList;
using FRHICommandListImmediate = FRHICommandList;

// Sets the state for the next draws; there is no stencil, so the reference is unused.
inline void SetGraphicsPipelineState(FRHICommandList& RHICmdList, const FGraphicsPipelineStateInitializer& Initializer, uint32 StencilRef = 0)
{
	(void)StencilRef;
	RHICmdList.SetGraphicsPipelineState(Initializer);
}
