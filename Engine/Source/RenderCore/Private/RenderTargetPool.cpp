/*
 * Keeps textures for reuse, so that a request can often be met without creating one.
 * FindFreeElement hands out an element that only the pool still references, or else asks the
 * device for a new texture and adds it. A reference count of 1 therefore means free, and callers
 * give an element back just by dropping their references. The methods that touch Elements take
 * Mutex. Destroying a device runs the listener, which calls ReleaseDevice to drop that device's
 * textures.
 */
#include "RenderTargetPool.h"
#include "VulkanDevice.h"

namespace
{
class FPooledRenderTarget : public IPooledRenderTarget
{
public:
	// InTexture must not be null, because Desc is read from it. Members initialise in declaration
	// order, so Texture has to stay declared before Desc.
	FPooledRenderTarget(FVulkanDevice* InDevice, FTextureRHIRef InTexture, const char* InName)
		: Device(InDevice), Texture(std::move(InTexture)), Desc(Texture->GetDesc()), Name(InName ? InName : "") {}

	FRHITexture* GetRHI() const override { return Texture.Get(); }
	const FRHITextureDesc& GetDesc() const override { return Desc; }
	const char* GetDebugName() const override { return *Name; }

	FVulkanDevice* Device; // null for wrapped textures
	FTextureRHIRef Texture;
	FRHITextureDesc Desc;
	FString Name;
};

bool SameShape(const FRHITextureDesc& A, const FRHITextureDesc& B)
{
	// DebugName is left out on purpose of the match: an element may be reused under another name.
	return A.Dimension == B.Dimension && A.Format == B.Format && A.SizeX == B.SizeX && A.SizeY == B.SizeY && A.Depth == B.Depth
		&& A.ArraySize == B.ArraySize && A.NumMips == B.NumMips && A.Flags == B.Flags;
}
}

FRenderTargetPool GRenderTargetPool;

TRefCountPtr<IPooledRenderTarget> CreateRenderTarget(const FTextureRHIRef& Texture, const char* Name)
{
	if (!Texture) return nullptr;
	return TRefCountPtr<IPooledRenderTarget>(new FPooledRenderTarget(nullptr, Texture, Name));
}

FRenderTargetPool::FRenderTargetPool()
{
	DeviceListener = FVulkanDevice::AddDestroyListener([this](FVulkanDevice& Device) { ReleaseDevice(Device); });
}

FRenderTargetPool::~FRenderTargetPool()
{
	// The listener captures this, so it must be gone before the pool is.
	FVulkanDevice::RemoveDestroyListener(DeviceListener);
}

bool FRenderTargetPool::FindFreeElement(FVulkanDevice& Device, const FRHITextureDesc& Desc, TRefCountPtr<IPooledRenderTarget>& Out,
                                        const char* Name)
{
	std::lock_guard Lock(Mutex);
	for (TRefCountPtr<IPooledRenderTarget>& E : Elements)
	{
		auto* P = static_cast<FPooledRenderTarget*>(E.GetReference());
		if (E.GetRefCount() == 1 && P->Device == &Device && P->Texture && SameShape(P->Desc, Desc))
		{
			P->Name = Name ? Name : "";
			Out = E;
			return true;
		}
	}
	FRHITextureDesc Named = Desc;
	Named.DebugName = Name ? Name : "";
	FTextureRHIRef Texture = Device.CreateTexture(Named);
	if (!Texture)
	{
		UE_LOG(LogRHI, Error, "Render-target pool: cannot create %s", Name ? Name : "");
		return false;
	}
	Elements.Add(TRefCountPtr<IPooledRenderTarget>(new FPooledRenderTarget(&Device, std::move(Texture), Name)));
	Out = Elements.Last();
	return true;
}

void FRenderTargetPool::FreeUnusedResources()
{
	std::lock_guard Lock(Mutex);
	// Walking backwards keeps the indices still to be visited valid after RemoveAt.
	for (int32 I = Elements.Num() - 1; I >= 0; --I)
		if (Elements[I].GetRefCount() == 1) Elements.RemoveAt(I);
}

int32 FRenderTargetPool::GetNumElements() const
{
	std::lock_guard Lock(Mutex);
	return Elements.Num();
}

int32 FRenderTargetPool::GetNumElementsInUse() const
{
	std::lock_guard Lock(Mutex);
	int32 N = 0;
	for (const TRefCountPtr<IPooledRenderTarget>& E : Elements) N += E.GetRefCount() > 1;
	return N;
}

void FRenderTargetPool::ReleaseDevice(FVulkanDevice& Device)
{
	std::lock_guard Lock(Mutex);
	for (int32 I = Elements.Num() - 1; I >= 0; --I)
	{
		auto* P = static_cast<FPooledRenderTarget*>(Elements[I].GetReference());
		if (P->Device != &Device) continue;
		// Holders outside the pool keep the element, now without a texture.
		P->Texture.Reset();
		Elements.RemoveAt(I);
	}
}
