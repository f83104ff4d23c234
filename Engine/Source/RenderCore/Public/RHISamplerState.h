/*
 * Pairs a plain description of filtering and addressing with the wrapper for the Vulkan sampler
 * made from it, and packs that description into an integer key.
 */
#pragma once
#include "RHIDefinitions.h"
#include <vulkan/vulkan.h>

enum ESamplerFilter : uint8 { SF_Point, SF_Bilinear, SF_Trilinear };
enum ESamplerAddressMode : uint8 { AM_Wrap, AM_Clamp, AM_Mirror, AM_Border };

struct FSamplerStateInitializerRHI
{
	ESamplerFilter Filter = SF_Point;
	ESamplerAddressMode AddressU = AM_Clamp;
	ESamplerAddressMode AddressV = AM_Clamp;
	ESamplerAddressMode AddressW = AM_Clamp;

	FSamplerStateInitializerRHI() = default;
	FSamplerStateInitializerRHI(ESamplerFilter InFilter, ESamplerAddressMode U = AM_Clamp, ESamplerAddressMode V = AM_Clamp, ESamplerAddressMode W = AM_Clamp)
		: Filter(InFilter), AddressU(U), AddressV(V), AddressW(W) {}
	// Each enum is a uint8 and gets its own byte, so different settings cannot share a key.
	// SF_Trilinear with AM_Wrap, AM_Clamp, AM_Clamp gives 0x01010002.
	uint32 GetKey() const { return (uint32)Filter | ((uint32)AddressU << 8) | ((uint32)AddressV << 16) | ((uint32)AddressW << 24); }
};

// A sampler object; the device keeps one per distinct initializer.
class FRHISamplerState
{
public:
	explicit FRHISamplerState(VkSampler InSampler) : Sampler(InSampler) {}
	VkSampler GetSampler() const { return Sampler; }

private:
	VkSampler Sampler = VK_NULL_HANDLE;
};
