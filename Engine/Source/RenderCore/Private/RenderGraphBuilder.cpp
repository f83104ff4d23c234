/*
 * Records rendering passes with the textures they use, then runs them in the order they were
 * added. Adding a pass walks its parameter struct to collect texture accesses; executing it
 * allocates those textures, issues transitions, opens a render pass if needed and calls the pass's
 * lambda. Created textures get memory only when a pass or an extraction first needs it, while
 * registered external ones bring their own. Execute runs once, handles extractions after the last
 * pass, submits, and then reads the GPU timings. The builder owns its passes, textures and views
 * and deletes them in its destructor, so pointers to them must not outlive it.
 */
#include "RenderGraphBuilder.h"
#include "EngineTrace.h"
#include "VulkanDevice.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include <cstdarg>
#include <cstring>

DEFINE_LOG_CATEGORY(LogRDG)

const FClearValueBinding FClearValueBinding::None(0, 0, 0, 0);
const FClearValueBinding FClearValueBinding::Black(0, 0, 0, 1);
const FClearValueBinding FClearValueBinding::White(1, 1, 1, 1);
const FClearValueBinding FClearValueBinding::Transparent(0, 0, 0, 0);

FRDGEventName::FRDGEventName(const char* Format, ...)
{
	// Longer names are cut to 511 characters plus the terminator. A null format gives an empty
	// name, which AddPassInternal replaces with a numbered one.
	char Buffer[512];
	va_list Args;
	va_start(Args, Format);
	std::vsnprintf(Buffer, sizeof(Buffer), Format ? Format : "", Args);
	va_end(Args);
	Name = Buffer;
}

FRDGTextureDesc FRDGTextureDesc::Create2D(FIntPoint Extent, EPixelFormat Format, FClearValueBinding ClearValue, ETextureCreateFlags Flags, uint8 NumMips)
{
	FRDGTextureDesc D;
	D.Extent = Extent;
	D.Format = Format;
	D.ClearValue = ClearValue;
	D.Flags = Flags;
	D.NumMips = NumMips;
	return D;
}

FRDGTextureDesc FRDGTextureDesc::Create2DArray(FIntPoint Extent, EPixelFormat Format, FClearValueBinding ClearValue, ETextureCreateFlags Flags,
                                               uint16 ArraySize)
{
	FRDGTextureDesc D = Create2D(Extent, Format, ClearValue, Flags);
	D.Dimension = ETextureDimension::Texture2DArray;
	D.ArraySize = ArraySize;
	return D;
}

FRDGTextureDesc FRDGTextureDesc::Create3D(FIntVector Size, EPixelFormat Format, FClearValueBinding ClearValue, ETextureCreateFlags Flags)
{
	FRDGTextureDesc D = Create2D(FIntPoint(Size.X, Size.Y), Format, ClearValue, Flags);
	D.Dimension = ETextureDimension::Texture3D;
	// Depth is stored in 16 bits, so Size.Z has to be at most 65535.
	D.Depth = (uint16)Size.Z;
	return D;
}

// The RHI description supplies no clear value here, so ClearValue keeps its default.
FRDGTextureDesc FRDGTextureDesc::FromRHI(const FRHITextureDesc& R)
{
	FRDGTextureDesc D;
	D.Dimension = R.Dimension;
	D.Format = R.Format;
	D.Extent = FIntPoint(R.SizeX, R.SizeY);
	D.Depth = (uint16)R.Depth;
	D.ArraySize = (uint16)R.ArraySize;
	D.NumMips = (uint8)R.NumMips;
	D.Flags = R.Flags;
	return D;
}

bool FRDGTextureDesc::IsValid() const
{
	// Converting first means the graph and the RHI share one set of validity rules.
	return ToRHIDesc(FString()).IsValid();
}

FRHITextureDesc FRDGTextureDesc::ToRHIDesc(const FString& DebugName) const
{
	FRHITextureDesc R;
	R.Dimension = Dimension;
	R.Format = Format;
	R.SizeX = Extent.X;
	R.SizeY = Extent.Y;
	// Depth and ArraySize count only for the dimensions that use them; elsewhere they become 1, so
	// a stray value cannot affect the texture that gets created.
	R.Depth = IsTexture3D() ? Depth : 1;
	R.ArraySize = IsTextureArray() ? ArraySize : 1;
	R.NumMips = NumMips;
	R.Flags = Flags;
	R.DebugName = DebugName;
	return R;
}

// ClearValue is left out, so textures that differ only in clear colour are compatible. ArraySize
// matters only for arrays.
bool FRDGTextureDesc::IsCompatible(const FRDGTextureDesc& O) const
{
	return Dimension == O.Dimension && Format == O.Format && Extent == O.Extent && GetSize() == O.GetSize()
		&& (!IsTextureArray() || ArraySize == O.ArraySize) && NumMips == O.NumMips && Flags == O.Flags;
}

FRHITexture* FRDGTexture::GetRHI() const
{
	// Null for a created texture until AllocateTexture has given it memory during Execute.
	return PooledTexture ? PooledTexture->GetRHI() : nullptr;
}

FRDGBuilder::FRDGBuilder(FRHICommandList& InRHICmdList, FRDGEventName InName) : RHICmdList(InRHICmdList), Name(InName.GetString())
{
}

FRDGBuilder::~FRDGBuilder()
{
	if (!bExecuted && !Passes.IsEmpty())
		UE_LOG(LogRDG, Warning, "Graph %s is destroyed with %d passes that never ran", *Name, Passes.Num());
	for (FRDGPass* P : Passes) delete P;
	for (FRDGTextureSRV* V : SRVs) delete V;
	for (FRDGTextureUAV* V : UAVs) delete V;
	for (FRDGTexture* T : Textures) delete T;
	// Deleted in reverse order, so an object goes before the earlier ones it may point to.
	for (int32 I = Allocations.Num() - 1; I >= 0; --I) Allocations[I].Delete(Allocations[I].Object);
}

FRDGTextureRef FRDGBuilder::CreateTexture(const FRDGTextureDesc& Desc, const char* TextureName, ERDGTextureFlags Flags)
{
	(void)Flags;
	if (!Desc.IsValid())
	{
		UE_LOG(LogRDG, Error, "CreateTexture %s: the description is not valid (%dx%dx%d, %s)", TextureName ? TextureName : "", Desc.Extent.X,
		       Desc.Extent.Y, (int32)Desc.Depth, GetPixelFormatString(Desc.Format));
		return nullptr;
	}
	// Only the description is recorded; no GPU memory is taken here.
	FRDGTexture* T = new FRDGTexture(TextureName ? TextureName : "", Desc);
	Textures.Add(T);
	return T;
}

FRDGTextureRef FRDGBuilder::RegisterExternalTexture(const TRefCountPtr<IPooledRenderTarget>& ExternalTexture, const char* TextureName)
{
	if (!ExternalTexture || !ExternalTexture->GetRHI())
	{
		UE_LOG(LogRDG, Error, "RegisterExternalTexture %s: no texture", TextureName ? TextureName : "");
		return nullptr;
	}
	// Registering the same target twice returns the same graph texture, so all its uses are
	// tracked in one place. The name given the second time is ignored.
	if (FRDGTexture* Existing = FindExternalTexture(ExternalTexture.GetReference())) return Existing;
	FRDGTexture* T = new FRDGTexture(TextureName ? TextureName : ExternalTexture->GetDebugName(), FRDGTextureDesc::FromRHI(ExternalTexture->GetDesc()));
	// With the pooled texture already set, AllocateTexture uses it as it is and never asks the
	// pool.
	T->PooledTexture = ExternalTexture;
	T->bExternal = true;
	Textures.Add(T);
	return T;
}

FRDGTextureRef FRDGBuilder::FindExternalTexture(const IPooledRenderTarget* ExternalTexture) const
{
	for (FRDGTexture* T : Textures)
		if (T->bExternal && T->PooledTexture.GetReference() == ExternalTexture) return T;
	return nullptr;
}

FRDGTextureSRVRef FRDGBuilder::CreateSRV(const FRDGTextureSRVDesc& Desc)
{
	// The flag is checked now because the image's usage is fixed at creation and cannot be widened
	// when the pass runs.
	if (!Desc.Texture || !EnumHasAnyFlags(Desc.Texture->Desc.Flags, TexCreate_ShaderResource))
	{
		UE_LOG(LogRDG, Error, "CreateSRV: %s was not created as a shader resource", Desc.Texture ? Desc.Texture->Name : "(null)");
		return nullptr;
	}
	SRVs.Add(new FRDGTextureSRV(Desc));
	return SRVs.Last();
}

FRDGTextureUAVRef FRDGBuilder::CreateUAV(const FRDGTextureUAVDesc& Desc)
{
	if (!Desc.Texture || !EnumHasAnyFlags(Desc.Texture->Desc.Flags, TexCreate_UAV) || Desc.MipLevel >= Desc.Texture->Desc.NumMips)
	{
		UE_LOG(LogRDG, Error, "CreateUAV: %s was not created for unordered access, or has no mip %d", Desc.Texture ? Desc.Texture->Name : "(null)",
		       (int32)Desc.MipLevel);
		return nullptr;
	}
	UAVs.Add(new FRDGTextureUAV(Desc));
	return UAVs.Last();
}

// Keeps one entry per texture and pass. A repeat with the same access is dropped; with a different
// access an error is logged and the first one stays.
void FRDGBuilder::AddAccess(FRDGPass& Pass, FRDGTexture* Texture, ERHIAccess Access, const char* MemberName)
{
	for (FRDGPass::FTextureAccess& A : Pass.Accesses)
		if (A.Texture == Texture)
		{
			if (A.Access != Access)
				UE_LOG(LogRDG, Error, "Pass %s uses %s both as %s and as %s (%s); one state per texture and pass", *Pass.Name, Texture->Name,
				       GetRHIAccessName(A.Access), GetRHIAccessName(Access), MemberName);
			return;
		}
	Pass.Accesses.Add({Texture, Access});
}

// Walks the struct by its metadata and calls itself for nested structs and uniform buffers, so
// textures at any depth are found. Null members are skipped.
void FRDGBuilder::CollectAccesses(FRDGPass& Pass, const FShaderParametersMetadata& Struct, const uint8* Parameters)
{
	const bool bCompute = EnumHasAnyFlags(Pass.Flags, ERDGPassFlags::Compute | ERDGPassFlags::AsyncCompute);
	// Compute and graphics passes use separate access states, chosen once per call from the pass
	// flags.
	const ERHIAccess SRV = bCompute ? ERHIAccess::SRVCompute : ERHIAccess::SRVGraphics;
	const ERHIAccess UAV = bCompute ? ERHIAccess::UAVCompute : ERHIAccess::UAVGraphics;
	for (const FShaderParametersMetadata::FMember& M : Struct.GetMembers())
	{
		const uint8* Member = Parameters + M.GetOffset();
		// Copies the pointer's bytes out of the raw parameter memory, which avoids reading it
		// through an unrelated type.
		auto Pointer = [&]() { const void* P; std::memcpy(&P, Member, sizeof(P)); return P; };
		switch (M.GetBaseType())
		{
		case UBMT_RDG_TEXTURE:
			if (auto* T = (FRDGTexture*)Pointer()) AddAccess(Pass, T, SRV, M.GetName());
			break;
		case UBMT_RDG_TEXTURE_SRV:
			if (auto* V = (const FRDGTextureSRV*)Pointer()) AddAccess(Pass, V->GetParent(), SRV, M.GetName());
			break;
		case UBMT_RDG_TEXTURE_UAV:
			if (auto* V = (const FRDGTextureUAV*)Pointer()) AddAccess(Pass, V->GetParent(), UAV, M.GetName());
			break;
		case UBMT_RDG_UNIFORM_BUFFER:
			// The buffer's contents live in a block of their own, so the walk restarts at that
			// block with the buffer's layout.
			if (auto* U = (const FRDGUniformBuffer*)Pointer()) CollectAccesses(Pass, *U->GetLayout(), U->GetContents());
			break;
		case UBMT_INCLUDED_STRUCT:
		case UBMT_NESTED_STRUCT:
			// Nested structs are stored inline, so their member offsets count from this member's
			// address.
			if (M.GetStructMetadata()) CollectAccesses(Pass, *M.GetStructMetadata(), Member);
			break;
		case UBMT_RENDER_TARGET_BINDING_SLOTS:
		{
			const auto* Slots = (const FRenderTargetBindingSlots*)Member;
			// This points into the caller's parameters and is read again in ExecutePass, so the
			// parameters must stay alive until Execute has finished.
			Pass.RenderTargets = Slots;
			for (int32 I = 0; I < MaxSimultaneousRenderTargets; ++I)
				if (FRDGTexture* T = (*Slots)[I].GetTexture()) AddAccess(Pass, T, ERHIAccess::RTV, M.GetName());
			break;
		}
		default: break;
		}
	}
}

// Returns null only after Execute. The render target checks below just log, and the pass is still
// added.
FRDGPass* FRDGBuilder::AddPassInternal(FRDGEventName&& PassName, const FShaderParametersMetadata* Metadata, const void* Parameters, ERDGPassFlags Flags,
                                       std::function<void(FRHICommandList&)> Lambda)
{
	if (bExecuted)
	{
		UE_LOG(LogRDG, Error, "AddPass %s after Execute", PassName.GetTCHAR());
		return nullptr;
	}
	FRDGPass* Pass = new FRDGPass();
	Pass->Name = PassName.GetString().IsEmpty() ? FString::Printf("Pass%d", Passes.Num()) : PassName.GetString();
	Pass->Flags = Flags;
	Pass->ParameterMetadata = Metadata;
	Pass->Parameters = Parameters;
	Pass->Lambda = std::move(Lambda);
	// The parameters are read now: what a pass uses is fixed when it is added.
	if (Metadata && Parameters) CollectAccesses(*Pass, *Metadata, (const uint8*)Parameters);
	const bool bRaster = EnumHasAnyFlags(Flags, ERDGPassFlags::Raster);
	const bool bHasTargets = Pass->RenderTargets && Pass->RenderTargets->GetNumColorTargets() > 0;
	if (bRaster && !bHasTargets && !EnumHasAnyFlags(Flags, ERDGPassFlags::SkipRenderPass))
		UE_LOG(LogRDG, Error, "Raster pass %s binds no render target", *Pass->Name);
	if (bHasTargets && Pass->RenderTargets->MultiViewCount > 1)
		UE_LOG(LogRDG, Warning, "Pass %s asks for %d views at once; multi-view rendering is not supported, one view is rendered",
		       *Pass->Name, (int32)Pass->RenderTargets->MultiViewCount);
	if (!bRaster && bHasTargets)
		UE_LOG(LogRDG, Error, "Pass %s binds render targets but is not a raster pass", *Pass->Name);
	// The pass is not in the list yet, so Passes.Num() is the index it is about to get: with two
	// passes already added, this one is 2. A negative FirstPass means no earlier pass used the
	// texture.
	for (const FRDGPass::FTextureAccess& A : Pass->Accesses)
		if (A.Texture->FirstPass < 0) A.Texture->FirstPass = Passes.Num();
	Passes.Add(Pass);
	return Pass;
}

// OutTexture is filled during Execute, not here, so the destination must stay valid until then.
void FRDGBuilder::QueueTextureExtraction(FRDGTextureRef Texture, TRefCountPtr<IPooledRenderTarget>* OutTexture)
{
	if (!Texture || !OutTexture)
	{
		UE_LOG(LogRDG, Error, "QueueTextureExtraction needs a texture and a destination");
		return;
	}
	Extractions.Add({Texture, OutTexture});
}

bool FRDGBuilder::AllocateTexture(FRDGTexture* Texture)
{
	// Makes repeated calls cheap: once a texture has its pooled target, later passes and
	// extractions reuse it.
	if (Texture->PooledTexture) return Texture->GetRHI() != nullptr;
	return GRenderTargetPool.FindFreeElement(GetDevice(), Texture->Desc.ToRHIDesc(Texture->Name), Texture->PooledTexture, Texture->Name);
}

void FRDGBuilder::ExecutePass(FRDGPass& Pass)
{
	// All textures are allocated before the timer starts, so skipping the pass leaves no timer or
	// render pass open.
	for (const FRDGPass::FTextureAccess& A : Pass.Accesses)
		if (!AllocateTexture(A.Texture))
		{
			UE_LOG(LogRDG, Error, "Pass %s is skipped: %s has no memory", *Pass.Name, A.Texture->Name);
			return;
		}
	RHICmdList.BeginGPUTimer(*Pass.Name);
	// Render targets are left out here; they are handed to BeginRenderPass below. These
	// transitions come first because they have to be recorded before the render pass begins.
	for (const FRDGPass::FTextureAccess& A : Pass.Accesses)
		if (A.Access != ERHIAccess::RTV) RHICmdList.Transition(A.Texture->GetRHI(), A.Access);

	const bool bBeginRenderPass = EnumHasAnyFlags(Pass.Flags, ERDGPassFlags::Raster) && !EnumHasAnyFlags(Pass.Flags, ERDGPassFlags::SkipRenderPass)
		&& Pass.RenderTargets && Pass.RenderTargets->GetNumColorTargets() > 0;
	if (bBeginRenderPass)
	{
		FRHIRenderPassInfo Info;
		// Every slot below the target count needs a texture, since each one is dereferenced here.
		for (int32 I = 0; I < Pass.RenderTargets->GetNumColorTargets(); ++I)
		{
			const FRenderTargetBinding& B = (*Pass.RenderTargets)[I];
			FRHIRenderPassInfo::FColorEntry& E = Info.ColorRenderTargets[I];
			E.RenderTarget = B.GetTexture()->GetRHI();
			E.LoadAction = B.GetLoadAction();
			E.MipIndex = B.GetMipIndex();
			E.ArraySlice = B.GetArraySlice();
			// The clear colour belongs to the texture's description, not to the binding, so it is
			// the same in each pass that clears the texture.
			std::memcpy(E.ClearColor, B.GetTexture()->Desc.ClearValue.Color, sizeof(E.ClearColor));
		}
		RHICmdList.BeginRenderPass(Info, *Pass.Name);
	}
	if (Pass.Lambda) Pass.Lambda(RHICmdList);
	// The lambda may have ended the render pass itself; the check avoids ending it twice.
	if (bBeginRenderPass && RHICmdList.IsInsideRenderPass()) RHICmdList.EndRenderPass();
	RHICmdList.EndGPUTimer();
}

void FRDGBuilder::Execute()
{
	if (bExecuted)
	{
		UE_LOG(LogRDG, Error, "Graph %s executed twice", *Name);
		return;
	}
	// Set before any pass runs, so a lambda that tries to add a pass is refused instead of
	// changing the list during the loop.
	bExecuted = true;
	for (FRDGPass* Pass : Passes) ExecutePass(*Pass);
	for (auto& [Texture, Out] : Extractions)
	{
		// A texture that no pass touched gets its memory here, so the extraction still yields a
		// texture, though nothing in this graph has written to it.
		if (!AllocateTexture(Texture))
		{
			UE_LOG(LogRDG, Error, "Extraction of %s: the texture has no memory", Texture->Name);
			continue;
		}
		*Out = Texture->PooledTexture;
	}
	RHICmdList.Submit();

	// Timings come in the order timers began; match them to the passes by name,
	// skipping timers that pass lambdas opened themselves.
	PassTimings.Reset();
	const TArray<FRHIGPUTiming>& Timings = RHICmdList.GetGPUTimings();
	// Next only moves forward, so passes that share a name take their timings in turn. With passes
	// A and B and timers A, X, B, pass A takes entry 0, X is stepped over and B takes entry 2.
	int32 Next = 0;
	const bool bLog = FParse::Param(FCommandLine::Get(), "gputimes");
	for (FRDGPass* Pass : Passes)
	{
		while (Next < Timings.Num() && Timings[Next].Name != Pass->Name) ++Next;
		if (Next >= Timings.Num()) break;
		const double Ms = Timings[Next++].Milliseconds;
		PassTimings.Add({Pass->Name, Ms});
		FEngineTrace::Event("GpuPass", {{"pass", Pass->Name.ToStdString()}, {"graph", Name.ToStdString()}, {"ms", Ms}});
		if (bLog) UE_LOG(LogRDG, Log, "GPU %s: %.3f ms", *Pass->Name, Ms);
	}
}
