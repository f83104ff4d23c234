#pragma once
#include "RHICommandList.h"
#include "RenderGraphResources.h"
#include "ShaderParameterMacros.h"
#include <functional>
#include <memory>
#include <utility>

DECLARE_LOG_CATEGORY_EXTERN(LogRDG, Log, All)

class FVulkanDevice;

enum class ERDGPassFlags : uint16
{
	None = 0,
	Raster = 1 << 0,   // renders to the parameters' RENDER_TARGET_BINDING_SLOTS
	Compute = 1 << 1,
	AsyncCompute = 1 << 2, // runs on the one queue like Compute
	Copy = 1 << 3,
	NeverCull = 1 << 4,
	SkipRenderPass = 1 << 5, // a raster pass that begins its own render pass
};
constexpr ERDGPassFlags operator|(ERDGPassFlags A, ERDGPassFlags B) { return ERDGPassFlags((uint16)A | (uint16)B); }
constexpr ERDGPassFlags operator&(ERDGPassFlags A, ERDGPassFlags B) { return ERDGPassFlags((uint16)A & (uint16)B); }
constexpr bool EnumHasAnyFlags(ERDGPassFlags V, ERDGPassFlags F) { return ((uint16)V & (uint16)F) != 0; }

enum class ERDGTextureFlags : uint8 { None = 0 };

// The name of a pass, printf-formatted.
class RENDERCORE_API FRDGEventName
{
public:
	FRDGEventName() = default;
	explicit FRDGEventName(const char* Format, ...);
	const char* GetTCHAR() const { return *Name; }
	const FString& GetString() const { return Name; }

private:
	FString Name;
};
#define RDG_EVENT_NAME(Format, ...) FRDGEventName(Format, ##__VA_ARGS__)

// One pass of a graph, as recorded.
class RENDERCORE_API FRDGPass
{
public:
	const FString& GetName() const { return Name; }
	ERDGPassFlags GetFlags() const { return Flags; }
	const FShaderParametersMetadata* GetParameterMetadata() const { return ParameterMetadata; }
	const void* GetParameters() const { return Parameters; }

	struct FTextureAccess
	{
		FRDGTexture* Texture = nullptr;
		ERHIAccess Access = ERHIAccess::Unknown;
	};
	// What the pass does with each texture, from its parameters.
	const TArray<FTextureAccess>& GetTextureAccesses() const { return Accesses; }

private:
	friend class FRDGBuilder;
	FString Name;
	ERDGPassFlags Flags = ERDGPassFlags::None;
	const FShaderParametersMetadata* ParameterMetadata = nullptr;
	const void* Parameters = nullptr;
	std::function<void(FRHICommandList&)> Lambda;
	TArray<FTextureAccess> Accesses;
	const FRenderTargetBindingSlots* RenderTargets = nullptr;
};

struct FRDGPassTiming
{
	FString Name;
	double Milliseconds = 0.0;
};

// Records passes with their parameter structures, then, in Execute, gives
// every texture memory from the render-target pool, moves it into the state
// each pass's parameters ask for (shader resource, unordered access, render
// target), runs the passes in order with a GPU timer each, submits and waits.
// Per-pass GPU times go to the trace ("GpuPass") and, with -gputimes, to the log.
class RENDERCORE_API FRDGBuilder
{
public:
	explicit FRDGBuilder(FRHICommandList& InRHICmdList, FRDGEventName InName = FRDGEventName());
	~FRDGBuilder();
	FRDGBuilder(const FRDGBuilder&) = delete;
	FRDGBuilder& operator=(const FRDGBuilder&) = delete;

	FRDGTextureRef CreateTexture(const FRDGTextureDesc& Desc, const char* Name, ERDGTextureFlags Flags = ERDGTextureFlags::None);
	// The same pooled texture registers once per graph: a second call returns the same graph texture.
	FRDGTextureRef RegisterExternalTexture(const TRefCountPtr<IPooledRenderTarget>& ExternalTexture, const char* Name = nullptr);
	FRDGTextureRef FindExternalTexture(const IPooledRenderTarget* ExternalTexture) const;

	FRDGTextureSRVRef CreateSRV(const FRDGTextureSRVDesc& Desc);
	FRDGTextureSRVRef CreateSRV(FRDGTextureRef Texture) { return CreateSRV(FRDGTextureSRVDesc::Create(Texture)); }
	FRDGTextureUAVRef CreateUAV(const FRDGTextureUAVDesc& Desc);
	FRDGTextureUAVRef CreateUAV(FRDGTextureRef Texture, uint8 MipLevel = 0) { return CreateUAV(FRDGTextureUAVDesc(Texture, MipLevel)); }

	// Parameter structures live as long as the graph.
	template <typename ParameterStructType>
	ParameterStructType* AllocParameters()
	{
		return AllocObject<ParameterStructType>();
	}
	template <typename ObjectType, typename... TArgs>
	ObjectType* AllocObject(TArgs&&... Args)
	{
		ObjectType* Object = new ObjectType(std::forward<TArgs>(Args)...);
		Allocations.Add({Object, [](void* P) { delete static_cast<ObjectType*>(P); }});
		return Object;
	}
	template <typename ParameterStructType>
	TRDGUniformBufferRef<ParameterStructType> CreateUniformBuffer(const ParameterStructType* Parameters)
	{
		return AllocObject<TRDGUniformBuffer<ParameterStructType>>(Parameters);
	}

	// ExecuteLambda is called with the command list when the graph executes.
	template <typename ParameterStructType, typename ExecuteLambdaType>
	FRDGPass* AddPass(FRDGEventName&& Name, const ParameterStructType* Parameters, ERDGPassFlags Flags, ExecuteLambdaType&& ExecuteLambda)
	{
		return AddPassInternal(std::move(Name), ParameterStructType::FTypeInfo::GetStructMetadata(), Parameters, Flags,
		                       std::function<void(FRHICommandList&)>(std::forward<ExecuteLambdaType>(ExecuteLambda)));
	}
	template <typename ExecuteLambdaType>
	FRDGPass* AddPass(FRDGEventName&& Name, ERDGPassFlags Flags, ExecuteLambdaType&& ExecuteLambda)
	{
		return AddPassInternal(std::move(Name), nullptr, nullptr, Flags, std::function<void(FRHICommandList&)>(std::forward<ExecuteLambdaType>(ExecuteLambda)));
	}

	// After Execute, *OutTexture holds the pooled texture, which outlives the
	// graph and can be registered again in a later one.
	void QueueTextureExtraction(FRDGTextureRef Texture, TRefCountPtr<IPooledRenderTarget>* OutTexture);

	void Execute();

	FRHICommandList& RHICmdList;
	FVulkanDevice& GetDevice() const { return RHICmdList.GetDevice(); }
	const TArray<FRDGPass*>& GetPasses() const { return Passes; }
	// The GPU time of each pass of the last Execute, in pass order.
	const TArray<FRDGPassTiming>& GetPassTimings() const { return PassTimings; }

private:
	FRDGPass* AddPassInternal(FRDGEventName&& Name, const FShaderParametersMetadata* Metadata, const void* Parameters, ERDGPassFlags Flags,
	                          std::function<void(FRHICommandList&)> Lambda);
	void CollectAccesses(FRDGPass& Pass, const FShaderParametersMetadata& Struct, const uint8* Parameters);
	void AddAccess(FRDGPass& Pass, FRDGTexture* Texture, ERHIAccess Access, const char* MemberName);
	bool AllocateTexture(FRDGTexture* Texture);
	void ExecutePass(FRDGPass& Pass);

	struct FAllocation
	{
		void* Object;
		void (*Delete)(void*);
	};
	FString Name;
	TArray<FAllocation> Allocations;
	TArray<FRDGTexture*> Textures;
	TArray<FRDGTextureSRV*> SRVs;
	TArray<FRDGTextureUAV*> UAVs;
	TArray<FRDGPass*> Passes;
	TArray<std::pair<FRDGTexture*, TRefCountPtr<IPooledRenderTarget>*>> Extractions;
	TArray<FRDGPassTiming> PassTimings;
	bool bExecuted = false;
};
