#pragma once
#include "RHITexture.h"
#include "Templates/RefCounting.h"
#include <mutex>

class FVulkanDevice;
struct FRDGTextureDesc;

// A texture that outlives render graphs: graphs allocate their textures from
// the pool, extract them into references of this type, and register them
// again in later frames.
class RENDERCORE_API IPooledRenderTarget : public FRefCountedObject
{
public:
	// Null once the device it was made on has gone.
	virtual FRHITexture* GetRHI() const = 0;
	virtual const FRHITextureDesc& GetDesc() const = 0;
	virtual const char* GetDebugName() const = 0;
};

// Wraps a texture made elsewhere, so that a graph can register it.
RENDERCORE_API TRefCountPtr<IPooledRenderTarget> CreateRenderTarget(const FTextureRHIRef& Texture, const char* Name);

// Keeps the device's pooled textures: an element is free again when the pool
// holds the only reference to it.
class RENDERCORE_API FRenderTargetPool
{
public:
	FRenderTargetPool();
	~FRenderTargetPool();

	// A free element with a matching description, or a new one. False when the
	// texture cannot be made (logged).
	bool FindFreeElement(FVulkanDevice& Device, const FRHITextureDesc& Desc, TRefCountPtr<IPooledRenderTarget>& Out, const char* Name);
	// Drops the elements nobody else holds.
	void FreeUnusedResources();
	int32 GetNumElements() const;
	int32 GetNumElementsInUse() const;

private:
	void ReleaseDevice(FVulkanDevice& Device);

	mutable std::mutex Mutex;
	TArray<TRefCountPtr<IPooledRenderTarget>> Elements;
	int32 DeviceListener = 0;
};

RENDERCORE_API extern FRenderTargetPool GRenderTargetPool;
