#pragma once
#include "RHIDefinitions.h"
#include <vulkan/vulkan.h>

class FVulkanDevice;

// What a texture is: its shape, format, mip count and how it may be used.
struct FRHITextureDesc
{
	ETextureDimension Dimension = ETextureDimension::Texture2D;
	EPixelFormat Format = PF_Unknown;
	int32 SizeX = 1;
	int32 SizeY = 1;
	int32 Depth = 1;      // slices of a volume texture
	int32 ArraySize = 1;  // layers of an array texture
	int32 NumMips = 1;
	ETextureCreateFlags Flags = ETextureCreateFlags::ShaderResource;
	FString DebugName;

	static FRHITextureDesc Create2D(int32 X, int32 Y, EPixelFormat Format, ETextureCreateFlags Flags);
	static FRHITextureDesc Create2DArray(int32 X, int32 Y, int32 Layers, EPixelFormat Format, ETextureCreateFlags Flags);
	static FRHITextureDesc Create3D(int32 X, int32 Y, int32 Z, EPixelFormat Format, ETextureCreateFlags Flags);

	bool IsSRGB() const { return EnumHasAnyFlags(Flags, ETextureCreateFlags::SRGB); }
	// Layers of the image as Vulkan counts them (1 for a volume).
	int32 GetNumLayers() const { return Dimension == ETextureDimension::Texture2DArray ? ArraySize : 1; }
	int32 GetDepth() const { return Dimension == ETextureDimension::Texture3D ? Depth : 1; }
	// Bytes of mip 0 packed tightly, every layer and slice.
	uint64 GetPackedSizeBytes() const;
	bool IsValid() const;
};

// A GPU texture with its views. Created by FVulkanDevice::CreateTexture; it
// tracks the state it was last transitioned to, for the next barrier.
class FRHITexture
{
public:
	FRHITexture(FVulkanDevice& InDevice, const FRHITextureDesc& InDesc);
	~FRHITexture();
	FRHITexture(const FRHITexture&) = delete;
	FRHITexture& operator=(const FRHITexture&) = delete;

	bool IsValid() const { return Image != VK_NULL_HANDLE; }
	const FRHITextureDesc& GetDesc() const { return Desc; }
	VkImage GetImage() const { return Image; }
	VkFormat GetVkFormat() const { return Format; }
	// Format of unordered-access views: sRGB textures are written as UNORM.
	VkFormat GetUAVFormat() const { return UAVFormat; }

	// View of every mip, layer and slice for sampling.
	VkImageView GetShaderResourceView();
	// View of one mip for unordered access, every layer or slice.
	VkImageView GetUnorderedAccessView(int32 MipIndex = 0);
	// View for rendering: one layer/slice, or every one when ArraySlice is -1
	// (a volume then renders as a layered 2D array).
	VkImageView GetRenderTargetView(int32 MipIndex, int32 ArraySlice);

	ERHIAccess GetTrackedAccess() const { return TrackedAccess; }
	void SetTrackedAccess(ERHIAccess Access) { TrackedAccess = Access; }

private:
	VkImageView CreateView(VkImageViewType Type, VkFormat ViewFormat, int32 MipIndex, int32 NumMips, int32 FirstLayer, int32 NumLayers);

	FVulkanDevice& Device;
	FRHITextureDesc Desc;
	VkImage Image = VK_NULL_HANDLE;
	VkDeviceMemory Memory = VK_NULL_HANDLE;
	VkFormat Format = VK_FORMAT_UNDEFINED;
	VkFormat UAVFormat = VK_FORMAT_UNDEFINED;
	VkImageView SRV = VK_NULL_HANDLE;
	TMap<int32, VkImageView> UAVs;
	TMap<int64, VkImageView> RTVs;
	ERHIAccess TrackedAccess = ERHIAccess::Unknown;
};

using FTextureRHIRef = TSharedPtr<FRHITexture>;
