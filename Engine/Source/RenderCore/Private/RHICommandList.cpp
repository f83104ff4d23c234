/*
 * Records rendering, compute and copy commands into one Vulkan command buffer and runs them with
 * Submit, which waits for the GPU and starts recording again. A pipeline has to be set before its
 * shader parameters; those are collected as pending descriptor writes and pushed just before a
 * draw or dispatch. Textures and buffers carry their last access, from which the barriers are
 * derived at recording time. Because Submit blocks until the work is done, one command buffer, one
 * fence and one set of upload chunks are reused throughout.
 */
#include "RHICommandList.h"
#include "VulkanDevice.h"
#include "VulkanUtil.h"
#include <cstring>

namespace
{
constexpr uint64 UploadChunkSize = 256 * 1024;
constexpr uint32 MaxTimerQueries = 512;

// Barriers cover all mips and layers because a texture tracks a single access for the whole image.
VkImageSubresourceRange WholeImage(const FRHITextureDesc& Desc)
{
	return {VK_IMAGE_ASPECT_COLOR_BIT, 0, (uint32)Desc.NumMips, 0, (uint32)Desc.GetNumLayers()};
}

VkBufferImageCopy WholeMip0(const FRHITextureDesc& Desc)
{
	VkBufferImageCopy Region{};
	Region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, (uint32)Desc.GetNumLayers()};
	Region.imageExtent = {(uint32)Desc.SizeX, (uint32)Desc.SizeY, (uint32)Desc.GetDepth()};
	return Region;
}
}

// A mapped uniform buffer filled from front to back; Used is the offset of the next free byte.
struct FRHICommandList::FUploadChunk
{
	FBufferRHIRef Buffer;
	uint64 Used = 0;
};

FRHICommandList::FRHICommandList(FVulkanDevice& InDevice) : Device(InDevice)
{
	VkCommandBufferAllocateInfo Alloc{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
	Alloc.commandPool = Device.GetCommandPool();
	Alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
	Alloc.commandBufferCount = 1;
	VERIFY_VK(vkAllocateCommandBuffers(Device.GetDevice(), &Alloc, &CommandBuffer));
	VkFenceCreateInfo FenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
	VERIFY_VK(vkCreateFence(Device.GetDevice(), &FenceInfo, nullptr, &Fence));
	// Without timestamp support or a query pool, MaxQueries is not raised and timers are still
	// recorded, but without measurements.
	if (Device.SupportsTimestamps())
	{
		VkQueryPoolCreateInfo QueryInfo{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
		QueryInfo.queryType = VK_QUERY_TYPE_TIMESTAMP;
		QueryInfo.queryCount = MaxTimerQueries;
		if (VERIFY_VK(vkCreateQueryPool(Device.GetDevice(), &QueryInfo, nullptr, &QueryPool))) MaxQueries = MaxTimerQueries;
	}
	Begin();
}

FRHICommandList::~FRHICommandList()
{
	// Recording is always open between submits, so it is closed here; commands recorded since the
	// last Submit are discarded.
	if (bRecording)
	{
		vkEndCommandBuffer(CommandBuffer);
		bRecording = false;
	}
	ResetUploads();
	for (FUploadChunk* C : UploadChunks) delete C;
	if (QueryPool) vkDestroyQueryPool(Device.GetDevice(), QueryPool, nullptr);
	if (Fence) vkDestroyFence(Device.GetDevice(), Fence, nullptr);
	if (CommandBuffer) vkFreeCommandBuffers(Device.GetDevice(), Device.GetCommandPool(), 1, &CommandBuffer);
}

// A fresh command buffer inherits no state, so the pipeline, pending writes and written bindings
// are forgotten and callers must set them again after each Submit.
void FRHICommandList::Begin()
{
	VkCommandBufferBeginInfo Info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
	Info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
	VERIFY_VK(vkBeginCommandBuffer(CommandBuffer, &Info));
	bRecording = true;
	// Queries must be reset before they are written again, and the reset has to be recorded
	// outside a render pass, which holds at the start of the buffer.
	if (QueryPool) vkCmdResetQueryPool(CommandBuffer, QueryPool, 0, MaxQueries);
	NextQuery = 0;
	TimerRecords.Reset();
	OpenTimers.Reset();
	CurrentPipeline.Reset();
	PendingWrites.Reset();
	WrittenBindings.Reset();
}

// Records one barrier from the tracked access to NewAccess and updates the tracking. The tracking
// follows recording order, so it describes the GPU state only while commands execute in the order
// they were recorded.
static void TransitionImage(VkCommandBuffer Cmd, FRHITexture* Texture, ERHIAccess NewAccess, bool bDiscard)
{
	const ERHIAccess Old = Texture->GetTrackedAccess();
	// Repeating the same read needs no barrier. Repeating a write still gets one, so that, for
	// example, the second of two dispatches writing the same texture sees the first one's results.
	const bool bReadToRead = Old == NewAccess && !VulkanUtil::IsWriteAccess(Old) && Old != ERHIAccess::Unknown;
	if (bReadToRead) return;
	const VulkanUtil::FAccessInfo Src = VulkanUtil::GetAccessInfo(Old);
	const VulkanUtil::FAccessInfo Dst = VulkanUtil::GetAccessInfo(NewAccess);
	VkImageMemoryBarrier2 B{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
	B.srcStageMask = Src.Stages;
	// Only writes have to be made available; after a read, waiting for its stages is enough.
	B.srcAccessMask = VulkanUtil::IsWriteAccess(Old) ? Src.Access : VK_ACCESS_2_NONE;
	B.dstStageMask = Dst.Stages;
	B.dstAccessMask = Dst.Access;
	// An undefined old layout lets the driver drop the contents, so bDiscard is only for textures
	// whose contents are not needed.
	B.oldLayout = bDiscard ? VK_IMAGE_LAYOUT_UNDEFINED : Src.Layout;
	B.newLayout = Dst.Layout;
	B.srcQueueFamilyIndex = B.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	B.image = Texture->GetImage();
	B.subresourceRange = WholeImage(Texture->GetDesc());
	VkDependencyInfo Dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
	Dep.imageMemoryBarrierCount = 1;
	Dep.pImageMemoryBarriers = &B;
	vkCmdPipelineBarrier2(Cmd, &Dep);
	Texture->SetTrackedAccess(NewAccess);
}

void FRHICommandList::Transition(FRHITexture* Texture, ERHIAccess NewAccess)
{
	if (!Texture) return;
	if (bInRenderPass)
	{
		UE_LOG(LogRHI, Error, "Transition of a texture inside a render pass is not allowed");
		return;
	}
	TransitionImage(CommandBuffer, Texture, NewAccess, false);
}

void FRHICommandList::Transition(FRHIBuffer* Buffer, ERHIAccess NewAccess)
{
	if (!Buffer) return;
	const ERHIAccess Old = Buffer->GetTrackedAccess();
	// The same rule as for textures: an unchanged read is skipped, while a repeated write or an
	// unknown state gets a barrier.
	if (Old == NewAccess && !VulkanUtil::IsWriteAccess(Old) && Old != ERHIAccess::Unknown) return;
	auto BufferAccess = [](VkAccessFlags2 A)
	{
		// Buffers are never sampled: their shader reads are storage or uniform reads.
		if (A & VK_ACCESS_2_SHADER_SAMPLED_READ_BIT)
			A = (A & ~VK_ACCESS_2_SHADER_SAMPLED_READ_BIT) | VK_ACCESS_2_UNIFORM_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_READ_BIT;
		return A;
	};
	const VulkanUtil::FAccessInfo Src = VulkanUtil::GetAccessInfo(Old);
	const VulkanUtil::FAccessInfo Dst = VulkanUtil::GetAccessInfo(NewAccess);
	VkBufferMemoryBarrier2 B{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2};
	B.srcStageMask = Src.Stages;
	// The access table is shared with textures, so its sampled-read bit is translated for buffers
	// on both sides of the barrier.
	B.srcAccessMask = VulkanUtil::IsWriteAccess(Old) ? BufferAccess(Src.Access) : VK_ACCESS_2_NONE;
	B.dstStageMask = Dst.Stages;
	B.dstAccessMask = BufferAccess(Dst.Access);
	B.srcQueueFamilyIndex = B.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	B.buffer = Buffer->GetBuffer();
	B.size = VK_WHOLE_SIZE;
	VkDependencyInfo Dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
	Dep.bufferMemoryBarrierCount = 1;
	Dep.pBufferMemoryBarriers = &B;
	vkCmdPipelineBarrier2(CommandBuffer, &Dep);
	Buffer->SetTrackedAccess(NewAccess);
}

// Opens a pass with dynamic rendering, without render pass or framebuffer objects. A pass still
// open is ended first. The formats and sRGB flags gathered here later complete the graphics
// pipeline state.
void FRHICommandList::BeginRenderPass(const FRHIRenderPassInfo& Info, const char* Name)
{
	EndRenderPassIfNeeded();
	const int32 NumTargets = Info.GetNumColorRenderTargets();
	if (NumTargets == 0)
	{
		UE_LOG(LogRHI, Error, "BeginRenderPass %s: no render target", Name ? Name : "");
		return;
	}
	TArray<VkRenderingAttachmentInfo> Attachments;
	PassFormats.Reset();
	PassSRGB.Reset();
	uint32 Width = 0, Height = 0, Layers = 1;
	for (int32 I = 0; I < NumTargets; ++I)
	{
		const FRHIRenderPassInfo::FColorEntry& E = Info.ColorRenderTargets[I];
		FRHITexture* T = E.RenderTarget;
		const FRHITextureDesc& D = T->GetDesc();
		if (!EnumHasAnyFlags(D.Flags, ETextureCreateFlags::RenderTargetable))
		{
			UE_LOG(LogRHI, Error, "BeginRenderPass %s: %s was not created as a render target", Name ? Name : "", *D.DebugName);
			return;
		}
		// Barriers have to be recorded before rendering begins, so the targets are moved to the
		// attachment layout while the list is built.
		TransitionImage(CommandBuffer, T, ERHIAccess::RTV, E.LoadAction != ERenderTargetLoadAction::ELoad);
		VkRenderingAttachmentInfo A{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
		A.imageView = T->GetRenderTargetView(E.MipIndex, E.ArraySlice);
		A.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
		A.loadOp = E.LoadAction == ERenderTargetLoadAction::ELoad ? VK_ATTACHMENT_LOAD_OP_LOAD
			: E.LoadAction == ERenderTargetLoadAction::EClear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_DONT_CARE;
		A.storeOp = E.StoreAction == ERenderTargetStoreAction::EStore ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
		std::memcpy(A.clearValue.color.float32, E.ClearColor, sizeof(E.ClearColor));
		Attachments.Add(A);
		PassFormats.Add(D.Format);
		PassSRGB.Add(D.IsSRGB());
		// The first target alone sets the render area. Mip sizes halve and stop at 1: a 256 x 64
		// texture at mip 7 gives 2 x 1.
		if (I == 0)
		{
			Width = (uint32)std::max(1, D.SizeX >> E.MipIndex);
			Height = (uint32)std::max(1, D.SizeY >> E.MipIndex);
			// A negative slice means all layers. The depth of a 3D texture shrinks with the mip,
			// so depth 32 at mip 2 gives 8 layers, while an array keeps its size at each mip.
			if (E.ArraySlice < 0)
			{
				if (D.Dimension == ETextureDimension::Texture3D) Layers = (uint32)std::max(1, D.Depth >> E.MipIndex);
				else if (D.Dimension == ETextureDimension::Texture2DArray) Layers = (uint32)D.ArraySize;
			}
		}
	}
	VkRenderingInfo Rendering{VK_STRUCTURE_TYPE_RENDERING_INFO};
	Rendering.renderArea = {{0, 0}, {Width, Height}};
	Rendering.layerCount = Layers;
	Rendering.colorAttachmentCount = (uint32)Attachments.Num();
	Rendering.pColorAttachments = Attachments.GetData();
	vkCmdBeginRendering(CommandBuffer, &Rendering);
	bInRenderPass = true;
	// Viewport and scissor are dynamic state, so each pass starts with both covering the whole
	// target; callers may narrow them afterwards.
	SetViewport(0, 0, 0, (float)Width, (float)Height, 1);
}

void FRHICommandList::EndRenderPassIfNeeded()
{
	if (bInRenderPass)
	{
		vkCmdEndRendering(CommandBuffer);
		bInRenderPass = false;
	}
}

void FRHICommandList::EndRenderPass()
{
	if (!bInRenderPass) UE_LOG(LogRHI, Warning, "EndRenderPass without a render pass");
	EndRenderPassIfNeeded();
}

// Also sets the scissor to the same rectangle, so a custom scissor has to be set after the
// viewport. For a range of 0 to 720 in Y, the Vulkan viewport starts at y = 720 with height -720.
void FRHICommandList::SetViewport(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ)
{
	// A negative height keeps the convention HLSL code expects: clip-space +Y is up.
	VkViewport V{MinX, MaxY, MaxX - MinX, -(MaxY - MinY), MinZ, MaxZ};
	vkCmdSetViewport(CommandBuffer, 0, 1, &V);
	SetScissorRect(true, (int32)MinX, (int32)MinY, (int32)MaxX, (int32)MaxY);
}

void FRHICommandList::SetScissorRect(bool bEnable, int32 MinX, int32 MinY, int32 MaxX, int32 MaxY)
{
	// Scissoring cannot be turned off in Vulkan, so disabling it sets a very large rectangle. An
	// inverted range gives an empty one instead of a huge unsigned size.
	VkRect2D R = bEnable ? VkRect2D{{MinX, MinY}, {(uint32)std::max(0, MaxX - MinX), (uint32)std::max(0, MaxY - MinY)}}
	                     : VkRect2D{{0, 0}, {16384u, 16384u}};
	vkCmdSetScissor(CommandBuffer, 0, 1, &R);
}

// Needs an open render pass, because the target formats are taken from it and replace whatever the
// initializer holds.
void FRHICommandList::SetGraphicsPipelineState(FGraphicsPipelineStateInitializer Initializer)
{
	if (!bInRenderPass)
	{
		UE_LOG(LogRHI, Error, "SetGraphicsPipelineState outside a render pass");
		return;
	}
	Initializer.RenderTargetFormats = PassFormats;
	Initializer.RenderTargetSRGB = PassSRGB;
	TSharedPtr<FRHIPipelineState> State = Device.GetGraphicsPipelineState(Initializer);
	if (State && State == CurrentPipeline) return; // descriptors pushed so far stay valid
	// Set even when creation failed: a null pipeline makes later draws and SetShaderParameters
	// report an error instead of using the previous one. Parameters set for the old pipeline are
	// dropped, so they must be set again after a change.
	CurrentPipeline = State;
	PendingWrites.Reset();
	WrittenBindings.Reset();
	if (!State) return;
	// Holds a reference until Submit, since the command buffer uses the pipeline even after
	// another one becomes current.
	UsedPipelines.Add(State);
	vkCmdBindPipeline(CommandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, State->GetPipeline());
}

void FRHICommandList::ApplyCachedRenderTargets(FGraphicsPipelineStateInitializer& Initializer) const
{
	Initializer.RenderTargetFormats = PassFormats;
	Initializer.RenderTargetSRGB = PassSRGB;
}

void FRHICommandList::SetComputeShader(FRHIShader* ComputeShader)
{
	// Dispatches are not allowed inside a render pass, so choosing a compute shader ends the
	// current one.
	EndRenderPassIfNeeded();
	TSharedPtr<FRHIPipelineState> State = Device.GetComputePipelineState(ComputeShader);
	if (State && State == CurrentPipeline) return;
	CurrentPipeline = State;
	PendingWrites.Reset();
	WrittenBindings.Reset();
	if (!State) return;
	UsedPipelines.Add(State);
	vkCmdBindPipeline(CommandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE, State->GetPipeline());
}

// Hands out a mapped slice of the current upload chunk that stays valid until the next
// ResetUploads. Returns null when a new chunk cannot be created.
uint8* FRHICommandList::AllocateUniformMemory(uint32 Size, VkBuffer& OutBuffer, VkDeviceSize& OutOffset)
{
	const uint64 Align = std::max<uint64>(16, Device.GetProperties().limits.minUniformBufferOffsetAlignment);
	// Rounds up to the device's offset alignment, at least 16, so that the next slice starts
	// aligned as well. With an alignment of 256, a size of 100 takes (100 + 255) / 256 * 256 = 256
	// bytes.
	const uint64 Needed = (Size + Align - 1) / Align * Align;
	// Moves on to the first chunk with enough room. Space left in a skipped chunk stays unused
	// until the chunks are reset.
	while (CurrentChunk < UploadChunks.Num())
	{
		FUploadChunk* C = UploadChunks[CurrentChunk];
		if (C->Used + Needed <= C->Buffer->GetSize()) break;
		++CurrentChunk;
	}
	if (CurrentChunk == UploadChunks.Num())
	{
		auto* C = new FUploadChunk;
		// A request larger than the usual chunk gets a chunk of its own size, so no single block
		// is too big.
		C->Buffer = Device.CreateBuffer(std::max(UploadChunkSize, Needed), EBufferUsageFlags::UniformBuffer | EBufferUsageFlags::Upload,
		                                "UniformUpload");
		if (!C->Buffer)
		{
			delete C;
			return nullptr;
		}
		UploadChunks.Add(C);
	}
	FUploadChunk* C = UploadChunks[CurrentChunk];
	OutBuffer = C->Buffer->GetBuffer();
	OutOffset = C->Used;
	uint8* Memory = (uint8*)C->Buffer->GetMappedData() + C->Used;
	C->Used += Needed;
	return Memory;
}

// Makes all chunks free again without releasing them. This is allowed only when the GPU no longer
// reads them, as after the fence wait in Submit.
void FRHICommandList::ResetUploads()
{
	for (FUploadChunk* C : UploadChunks) C->Used = 0;
	CurrentChunk = 0;
}

// Matches parameters by name against the shader's reflection and queues one descriptor write per
// binding. No barriers are recorded here: textures must already have been moved to the layout
// their binding expects, with Transition.
void FRHICommandList::SetShaderParameters(FRHIShader* Shader, const FRHIShaderParameters& Parameters)
{
	if (!Shader || !CurrentPipeline)
	{
		UE_LOG(LogRHI, Error, "SetShaderParameters needs a shader and a pipeline set before it");
		return;
	}
	// A compute shader is checked by looking up its pipeline and comparing that with the current
	// one; graphics stages are found in the pipeline's shader list.
	bool bInPipeline = CurrentPipeline->GetBindPoint() == VK_PIPELINE_BIND_POINT_COMPUTE && Shader->GetFrequency() == SF_Compute
		&& Device.GetComputePipelineState(Shader) == CurrentPipeline;
	for (const FShaderRHIRef& S : CurrentPipeline->GetShaders()) bInPipeline |= S.Get() == Shader;
	if (!bInPipeline)
	{
		UE_LOG(LogRHI, Error, "SetShaderParameters: %s is not a stage of the current pipeline", *Shader->GetDebugName());
		return;
	}
	// A later write to the same binding replaces the pending one, so at most one write per binding
	// is pushed. WrittenBindings keeps the binding even after the push, until the pipeline
	// changes.
	auto AddWrite = [this](const FPendingWrite& W)
	{
		if (!WrittenBindings.Contains(W.Binding)) WrittenBindings.Add(W.Binding);
		for (FPendingWrite& Existing : PendingWrites)
			if (Existing.Binding == W.Binding)
			{
				Existing = W;
				return;
			}
		PendingWrites.Add(W);
	};
	const FShaderReflection& R = Shader->GetReflection();
	for (const FShaderUniformBufferLayout& UB : R.UniformBuffers)
	{
		// A buffer this call says nothing about keeps what an earlier call gave it.
		if (!Parameters.HasDataFor(UB) && WrittenBindings.Contains(UB.Binding)) continue;
		FPendingWrite W;
		W.Binding = UB.Binding;
		W.Type = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
		// Each call takes new memory instead of overwriting the old: draws already recorded still
		// read the earlier slice when the GPU runs them.
		uint8* Memory = AllocateUniformMemory(std::max(UB.Size, 16u), W.Buffer.buffer, W.Buffer.offset);
		if (!Memory) return;
		// The order gives the precedence: zeros for members nobody sets, then the contents given
		// for the whole buffer, cut to its size, then whatever WriteUniformBuffer puts on top.
		std::memset(Memory, 0, UB.Size);
		if (const TArray<uint8>* Contents = Parameters.FindUniformBufferContents(UB.Name))
			std::memcpy(Memory, Contents->GetData(), std::min<size_t>(Contents->size(), UB.Size));
		Parameters.WriteUniformBuffer(UB, Memory);
		W.Buffer.range = std::max(UB.Size, 16u);
		AddWrite(W);
	}
	for (const FShaderResourceBinding& B : R.Resources)
	{
		if (B.Type == EShaderResourceType::UniformBuffer) continue;
		const FRHIShaderParameters::FResource* P = Parameters.FindResource(B.Name);
		// As with uniform buffers, a resource not named in this call keeps its earlier binding;
		// one that was never bound goes on to the warning below.
		if (!P && WrittenBindings.Contains(B.Binding)) continue;
		FPendingWrite W;
		W.Binding = B.Binding;
		W.Type = VulkanUtil::ToDescriptorType(B.Type);
		bool bOk = P != nullptr;
		// A parameter of the wrong kind counts as not bound: a texture given as a UAV does not
		// satisfy a sampled-texture binding, and the reverse.
		switch (B.Type)
		{
		case EShaderResourceType::Texture:
			bOk = bOk && P->Texture && !P->bUAV;
			if (bOk) W.Image = {VK_NULL_HANDLE, P->Texture->GetShaderResourceView(), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
			break;
		case EShaderResourceType::UAVTexture:
			bOk = bOk && P->Texture && P->bUAV;
			if (bOk) W.Image = {VK_NULL_HANDLE, P->Texture->GetUnorderedAccessView(P->MipIndex), VK_IMAGE_LAYOUT_GENERAL};
			break;
		case EShaderResourceType::Sampler:
			bOk = bOk && P->Sampler;
			if (bOk) W.Image = {P->Sampler->GetSampler(), VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
			break;
		default:
			bOk = bOk && P->Buffer;
			if (bOk) W.Buffer = {P->Buffer->GetBuffer(), 0, VK_WHOLE_SIZE};
			break;
		}
		// Only this resource is skipped; the remaining ones are still bound.
		if (!bOk)
		{
			UE_LOG(LogRHI, Warning, "%s: %s %s is not bound", *Shader->GetDebugName(), GetShaderResourceTypeName(B.Type), *B.Name);
			continue;
		}
		AddWrite(W);
	}
}

// Pushes the queued writes into the command buffer. Bindings without a new write keep what was
// pushed before, so a second draw with unchanged parameters pushes nothing.
void FRHICommandList::FlushDescriptors()
{
	if (PendingWrites.IsEmpty() || !CurrentPipeline) return;
	TArray<VkWriteDescriptorSet> Writes;
	for (const FPendingWrite& P : PendingWrites)
	{
		VkWriteDescriptorSet W{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
		W.dstBinding = P.Binding;
		W.descriptorCount = 1;
		W.descriptorType = P.Type;
		// These pointers lead into PendingWrites, so the array must not change until the push call
		// below has read them.
		if (P.Type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER || P.Type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER) W.pBufferInfo = &P.Buffer;
		else W.pImageInfo = &P.Image;
		Writes.Add(W);
	}
	Device.GetPushDescriptorFunction()(CommandBuffer, CurrentPipeline->GetBindPoint(), CurrentPipeline->GetLayout(), 0,
	                                   (uint32)Writes.Num(), Writes.GetData());
	PendingWrites.Reset();
}

void FRHICommandList::DispatchComputeShader(uint32 GroupsX, uint32 GroupsY, uint32 GroupsZ)
{
	if (!CurrentPipeline || CurrentPipeline->GetBindPoint() != VK_PIPELINE_BIND_POINT_COMPUTE)
	{
		UE_LOG(LogRHI, Error, "Dispatch without a compute shader");
		return;
	}
	FlushDescriptors();
	vkCmdDispatch(CommandBuffer, GroupsX, GroupsY, GroupsZ);
}

void FRHICommandList::DrawPrimitive(uint32 BaseVertexIndex, uint32 NumPrimitives, uint32 NumInstances)
{
	if (!bInRenderPass || !CurrentPipeline || CurrentPipeline->GetBindPoint() != VK_PIPELINE_BIND_POINT_GRAPHICS)
	{
		UE_LOG(LogRHI, Error, "Draw without a render pass and graphics pipeline");
		return;
	}
	FlushDescriptors();
	const bool bStrip = CurrentPipeline->GetPrimitiveType() == PT_TriangleStrip;
	// A strip needs two vertices to start and one per triangle; any other type is drawn as a
	// triangle list. Two triangles take 4 vertices as a strip and 6 as a list.
	const uint32 NumVertices = bStrip ? NumPrimitives + 2 : NumPrimitives * 3;
	vkCmdDraw(CommandBuffer, NumVertices, NumInstances, BaseVertexIndex, 0);
}

void FRHICommandList::DrawIndexedPrimitive(FRHIBuffer* IndexBuffer, int32 BaseVertexIndex, uint32 FirstInstance, uint32 NumVertices,
                                           uint32 StartIndex, uint32 NumPrimitives, uint32 NumInstances)
{
	(void)NumVertices; // Vulkan needs no vertex range
	if (!bInRenderPass || !CurrentPipeline || CurrentPipeline->GetBindPoint() != VK_PIPELINE_BIND_POINT_GRAPHICS)
	{
		UE_LOG(LogRHI, Error, "Draw without a render pass and graphics pipeline");
		return;
	}
	const bool bStrip = CurrentPipeline->GetPrimitiveType() == PT_TriangleStrip;
	const uint32 NumIndices = bStrip ? NumPrimitives + 2 : NumPrimitives * 3;
	if (!IndexBuffer || !EnumHasAnyFlags(IndexBuffer->GetUsage(), EBufferUsageFlags::IndexBuffer)
		|| (uint64)(StartIndex + NumIndices) * 4 > IndexBuffer->GetSize())
	{
		UE_LOG(LogRHI, Error, "DrawIndexedPrimitive: no index buffer, or %u indices from %u do not fit it", NumIndices, StartIndex);
		return;
	}
	FlushDescriptors();
	// Indices are always read as 32-bit values from the start of the buffer; StartIndex selects
	// the first one in the draw call.
	vkCmdBindIndexBuffer(CommandBuffer, IndexBuffer->GetBuffer(), 0, VK_INDEX_TYPE_UINT32);
	vkCmdDrawIndexed(CommandBuffer, NumIndices, NumInstances, StartIndex, BaseVertexIndex, FirstInstance);
}

// Copies mip 0 of all layers. Vulkan copies are not allowed inside a render pass, so an open one
// is ended, which also lets Transition go through.
void FRHICommandList::CopyTexture(FRHITexture* Source, FRHITexture* Dest)
{
	EndRenderPassIfNeeded();
	const FRHITextureDesc& S = Source->GetDesc();
	const FRHITextureDesc& D = Dest->GetDesc();
	// The formats may differ as long as their texels have the same number of bytes; the copy moves
	// raw bits and converts nothing.
	if (S.SizeX != D.SizeX || S.SizeY != D.SizeY || S.GetDepth() != D.GetDepth() || S.GetNumLayers() != D.GetNumLayers()
		|| GetPixelFormatBytes(S.Format) != GetPixelFormatBytes(D.Format))
	{
		UE_LOG(LogRHI, Error, "CopyTexture: %s and %s differ in size or texel size", *S.DebugName, *D.DebugName);
		return;
	}
	Transition(Source, ERHIAccess::CopySrc);
	TransitionImage(CommandBuffer, Dest, ERHIAccess::CopyDest, true);
	VkImageCopy Region{};
	Region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, (uint32)S.GetNumLayers()};
	Region.dstSubresource = Region.srcSubresource;
	Region.extent = {(uint32)S.SizeX, (uint32)S.SizeY, (uint32)S.GetDepth()};
	vkCmdCopyImage(CommandBuffer, Source->GetImage(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, Dest->GetImage(),
	               VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &Region);
}

// Writes mip 0 of all layers tightly packed from the start of Dest. The contents can be read on
// the CPU only after Submit has returned.
void FRHICommandList::CopyTextureToBuffer(FRHITexture* Source, FRHIBuffer* Dest)
{
	EndRenderPassIfNeeded();
	if (Dest->GetSize() < Source->GetDesc().GetPackedSizeBytes())
	{
		UE_LOG(LogRHI, Error, "CopyTextureToBuffer: the buffer is too small");
		return;
	}
	Transition(Source, ERHIAccess::CopySrc);
	Transition(Dest, ERHIAccess::CopyDest);
	VkBufferImageCopy Region = WholeMip0(Source->GetDesc());
	vkCmdCopyImageToBuffer(CommandBuffer, Source->GetImage(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, Dest->GetBuffer(), 1, &Region);
	if (Dest->GetMappedData())
	{
		// The host reads the buffer after the fence: make the copy visible to it.
		VkBufferMemoryBarrier2 B{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2};
		B.srcStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
		B.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
		B.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
		B.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
		B.srcQueueFamilyIndex = B.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
		B.buffer = Dest->GetBuffer();
		B.size = VK_WHOLE_SIZE;
		VkDependencyInfo Dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
		Dep.bufferMemoryBarrierCount = 1;
		Dep.pBufferMemoryBarriers = &B;
		vkCmdPipelineBarrier2(CommandBuffer, &Dep);
		// The extra barrier left the buffer in a host-read state that the tracking has no value
		// for. Unknown makes sure the next Transition records a barrier.
		Dest->SetTrackedAccess(ERHIAccess::Unknown);
	}
}

void FRHICommandList::CopyBufferToTexture(FRHIBuffer* Source, FRHITexture* Dest)
{
	EndRenderPassIfNeeded();
	if (Source->GetSize() < Dest->GetDesc().GetPackedSizeBytes())
	{
		UE_LOG(LogRHI, Error, "CopyBufferToTexture: the buffer is too small");
		return;
	}
	Transition(Source, ERHIAccess::CopySrc);
	// The copy replaces all of mip 0; older contents need not be kept.
	TransitionImage(CommandBuffer, Dest, ERHIAccess::CopyDest, Dest->GetDesc().NumMips == 1);
	VkBufferImageCopy Region = WholeMip0(Dest->GetDesc());
	vkCmdCopyBufferToImage(CommandBuffer, Source->GetBuffer(), Dest->GetImage(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &Region);
}

// Timers nest: each begin pushes its record's index and EndGPUTimer closes the innermost one.
// Results are listed in the order the timers began.
void FRHICommandList::BeginGPUTimer(const char* Name)
{
	FTimerRecord& T = TimerRecords.AddDefaulted_GetRef();
	T.Name = Name ? Name : "";
	// ~0u marks a missing query. Such a timer keeps its record and its place on the stack, so
	// begins and ends still pair up.
	T.BeginQuery = T.EndQuery = ~0u;
	if (QueryPool && NextQuery + 2 <= MaxQueries)
	{
		T.BeginQuery = NextQuery++;
		vkCmdWriteTimestamp2(CommandBuffer, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, QueryPool, T.BeginQuery);
	}
	OpenTimers.Add(TimerRecords.Num() - 1);
}

void FRHICommandList::EndGPUTimer()
{
	if (OpenTimers.IsEmpty())
	{
		UE_LOG(LogRHI, Warning, "EndGPUTimer without BeginGPUTimer");
		return;
	}
	FTimerRecord& T = TimerRecords[OpenTimers.Pop()];
	if (T.BeginQuery != ~0u)
	{
		T.EndQuery = NextQuery++;
		vkCmdWriteTimestamp2(CommandBuffer, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, QueryPool, T.EndQuery);
	}
}

// Ends what is still open, runs the commands, waits for them and reads the timers. Afterwards
// recording starts anew with no pipeline or parameters set.
void FRHICommandList::Submit()
{
	if (bInRenderPass)
	{
		UE_LOG(LogRHI, Warning, "Submit inside a render pass: ending it");
		EndRenderPassIfNeeded();
	}
	while (!OpenTimers.IsEmpty()) EndGPUTimer();
	VERIFY_VK(vkEndCommandBuffer(CommandBuffer));
	bRecording = false;
	VkCommandBufferSubmitInfo CmdInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
	CmdInfo.commandBuffer = CommandBuffer;
	VkSubmitInfo2 SubmitInfo{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
	SubmitInfo.commandBufferInfoCount = 1;
	SubmitInfo.pCommandBufferInfos = &CmdInfo;
	if (VERIFY_VK(Device.SubmitToQueue(SubmitInfo, Fence)))
	{
		// Waiting here is what allows the pipelines, upload chunks and command buffer to be reused
		// below. The fence is reset so that the next submit can signal it again.
		VERIFY_VK(vkWaitForFences(Device.GetDevice(), 1, &Fence, VK_TRUE, UINT64_MAX));
		vkResetFences(Device.GetDevice(), 1, &Fence);
	}

	Timings.Reset();
	// At least one element, so the array is valid even when no timer was used.
	TArray<uint64> Values(std::max<uint32>(NextQuery, 1));
	const bool bHaveQueries = NextQuery > 0 && vkGetQueryPoolResults(Device.GetDevice(), QueryPool, 0, NextQuery,
		Values.size() * sizeof(uint64), Values.GetData(), sizeof(uint64), VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT) == VK_SUCCESS;
	for (const FTimerRecord& T : TimerRecords)
	{
		FRHIGPUTiming& Out = Timings.AddDefaulted_GetRef();
		Out.Name = T.Name;
		// Timers without both queries, or whose end lies before their begin, keep the default
		// time. Ticks times the period give nanoseconds and 1e-6 turns them into milliseconds:
		// 2,000,000 ticks of 1 ns are 2 ms.
		if (bHaveQueries && T.BeginQuery != ~0u && T.EndQuery != ~0u && Values[(int32)T.EndQuery] >= Values[(int32)T.BeginQuery])
			Out.Milliseconds = (double)(Values[(int32)T.EndQuery] - Values[(int32)T.BeginQuery]) * Device.GetTimestampPeriod() * 1e-6;
	}
	UsedPipelines.Reset();
	ResetUploads();
	// The command buffer drops its commands before Begin records into it again.
	vkResetCommandBuffer(CommandBuffer, 0);
	Begin();
}
