/*
 * Describes textures and creates the Vulkan image, its memory and its views. The constructor
 * checks the description, asks the device whether the combination is supported, then creates the
 * image and binds memory; Image is set only once all of that has succeeded. The view getters rely
 * on this and return a null handle while Image is null. Views are created on first request,
 * cached, and destroyed with the texture, so callers do not own them.
 */
#include "RHITexture.h"
#include "VulkanDevice.h"
#include "VulkanUtil.h"

FRHITextureDesc FRHITextureDesc::Create2D(int32 X, int32 Y, EPixelFormat Format, ETextureCreateFlags Flags)
{
	FRHITextureDesc D;
	D.Dimension = ETextureDimension::Texture2D;
	D.SizeX = X;
	D.SizeY = Y;
	D.Format = Format;
	D.Flags = Flags;
	return D;
}

FRHITextureDesc FRHITextureDesc::Create2DArray(int32 X, int32 Y, int32 Layers, EPixelFormat Format, ETextureCreateFlags Flags)
{
	FRHITextureDesc D = Create2D(X, Y, Format, Flags);
	D.Dimension = ETextureDimension::Texture2DArray;
	D.ArraySize = Layers;
	return D;
}

FRHITextureDesc FRHITextureDesc::Create3D(int32 X, int32 Y, int32 Z, EPixelFormat Format, ETextureCreateFlags Flags)
{
	FRHITextureDesc D = Create2D(X, Y, Format, Flags);
	D.Dimension = ETextureDimension::Texture3D;
	D.Depth = Z;
	return D;
}

uint64 FRHITextureDesc::GetPackedSizeBytes() const
{
	// Counts the top mip only, whatever NumMips says. The factors are widened before multiplying
	// so that large textures do not overflow 32 bits: 1024 x 1024 with one slice, one layer and 4
	// bytes per pixel gives 4194304.
	return (uint64)SizeX * (uint64)SizeY * (uint64)GetDepth() * (uint64)GetNumLayers() * GetPixelFormatBytes(Format);
}

bool FRHITextureDesc::IsValid() const
{
	return Format > PF_Unknown && Format < PF_MAX && SizeX > 0 && SizeY > 0 && GetDepth() > 0 && GetNumLayers() > 0 && NumMips > 0;
}

FRHITexture::FRHITexture(FVulkanDevice& InDevice, const FRHITextureDesc& InDesc) : Device(InDevice), Desc(InDesc)
{
	if (!Desc.IsValid())
	{
		UE_LOG(LogRHI, Error, "Texture %s: invalid description (%dx%dx%d, %d layers, %s)", *Desc.DebugName, Desc.SizeX, Desc.SizeY,
		       Desc.Depth, Desc.ArraySize, GetPixelFormatString(Desc.Format));
		return;
	}
	const bool bUAV = EnumHasAnyFlags(Desc.Flags, ETextureCreateFlags::UAV);
	const bool bRT = EnumHasAnyFlags(Desc.Flags, ETextureCreateFlags::RenderTargetable);
	Format = VulkanUtil::ToVkFormat(Desc.Format, Desc.IsSRGB());
	// The same format without sRGB, used for unordered access views. For a linear texture it
	// equals Format, and the extra setup for a second view format is not needed.
	UAVFormat = VulkanUtil::ToVkFormat(Desc.Format, false);

	VkImageCreateInfo Info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
	Info.imageType = Desc.Dimension == ETextureDimension::Texture3D ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
	Info.format = Format;
	Info.extent = {(uint32)Desc.SizeX, (uint32)Desc.SizeY, (uint32)Desc.GetDepth()};
	Info.mipLevels = (uint32)Desc.NumMips;
	Info.arrayLayers = (uint32)Desc.GetNumLayers();
	Info.samples = VK_SAMPLE_COUNT_1_BIT;
	Info.tiling = VK_IMAGE_TILING_OPTIMAL;
	Info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
	if (EnumHasAnyFlags(Desc.Flags, ETextureCreateFlags::ShaderResource)) Info.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
	if (bUAV) Info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
	if (bRT) Info.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
	// A volume renders as a layered 2D array (one layer per slice).
	if (bRT && Desc.Dimension == ETextureDimension::Texture3D) Info.flags |= VK_IMAGE_CREATE_2D_ARRAY_COMPATIBLE_BIT;
	// sRGB formats allow no storage: unordered access goes through a UNORM view.
	VkFormat ViewFormats[2] = {Format, UAVFormat};
	VkImageFormatListCreateInfo FormatList{VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO};
	if (bUAV && UAVFormat != Format)
	{
		// The mutable flag lets a view use a format other than the image's own. The extended usage
		// flag lets the image ask for storage usage that only the second format supports.
		Info.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT | VK_IMAGE_CREATE_EXTENDED_USAGE_BIT;
		FormatList.viewFormatCount = 2;
		FormatList.pViewFormats = ViewFormats;
		// FormatList and ViewFormats are locals that Info points to, so they have to stay in scope
		// until vkCreateImage has run.
		Info.pNext = &FormatList;
	}
	Info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;

	// Asking first turns an unsupported mix of format, usage and flags into a readable error
	// instead of an invalid image creation.
	VkImageFormatProperties FormatProps;
	if (vkGetPhysicalDeviceImageFormatProperties(Device.GetPhysicalDevice(), Format, Info.imageType, Info.tiling, Info.usage,
		Info.flags, &FormatProps) != VK_SUCCESS)
	{
		UE_LOG(LogRHI, Error, "Texture %s: %s%s is not supported for this use (flags 0x%x)", *Desc.DebugName,
		       GetPixelFormatString(Desc.Format), Desc.IsSRGB() ? " sRGB" : "", (uint32)Desc.Flags);
		return;
	}
	// Kept in a local until memory is bound, so that no getter can ever build a view on an image
	// without memory.
	VkImage NewImage = VK_NULL_HANDLE;
	if (!VERIFY_VK(vkCreateImage(Device.GetDevice(), &Info, nullptr, &NewImage))) return;

	VkMemoryRequirements Req;
	vkGetImageMemoryRequirements(Device.GetDevice(), NewImage, &Req);
	VkMemoryAllocateInfo Alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
	Alloc.allocationSize = Req.size;
	Alloc.memoryTypeIndex = Device.FindMemoryType(Req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
	// Device-local memory is preferred; if no allowed type has it, a type with any properties will
	// do.
	if (Alloc.memoryTypeIndex == ~0u) Alloc.memoryTypeIndex = Device.FindMemoryType(Req.memoryTypeBits, 0);
	if (!VERIFY_VK(vkAllocateMemory(Device.GetDevice(), &Alloc, nullptr, &Memory)) ||
		!VERIFY_VK(vkBindImageMemory(Device.GetDevice(), NewImage, Memory, 0)))
	{
		// Only the image is destroyed here. If the allocation worked and the bind failed, Memory
		// stays set and the destructor frees it.
		vkDestroyImage(Device.GetDevice(), NewImage, nullptr);
		return;
	}
	Image = NewImage;
}

FRHITexture::~FRHITexture()
{
	VkDevice D = Device.GetDevice();
	// Views go before the image they refer to, and the image before the memory it is bound to.
	if (SRV) vkDestroyImageView(D, SRV, nullptr);
	for (auto& [K, V] : UAVs) vkDestroyImageView(D, V, nullptr);
	for (auto& [K, V] : RTVs) vkDestroyImageView(D, V, nullptr);
	if (Image) vkDestroyImage(D, Image, nullptr);
	if (Memory) vkFreeMemory(D, Memory, nullptr);
}

VkImageView FRHITexture::CreateView(VkImageViewType Type, VkFormat ViewFormat, int32 MipIndex, int32 NumMips, int32 FirstLayer, int32 NumLayers)
{
	VkImageViewCreateInfo Info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
	Info.image = Image;
	Info.viewType = Type;
	Info.format = ViewFormat;
	Info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, (uint32)MipIndex, (uint32)NumMips, (uint32)FirstLayer, (uint32)NumLayers};
	VkImageView View = VK_NULL_HANDLE;
	VERIFY_VK(vkCreateImageView(Device.GetDevice(), &Info, nullptr, &View));
	return View;
}

static VkImageViewType GetFullViewType(ETextureDimension Dimension)
{
	switch (Dimension)
	{
	case ETextureDimension::Texture2DArray: return VK_IMAGE_VIEW_TYPE_2D_ARRAY;
	case ETextureDimension::Texture3D: return VK_IMAGE_VIEW_TYPE_3D;
	default: return VK_IMAGE_VIEW_TYPE_2D;
	}
}

VkImageView FRHITexture::GetShaderResourceView()
{
	// Covers all mips and layers and uses the sRGB-aware format, so one view serves every sampled
	// read.
	if (!SRV && Image) SRV = CreateView(GetFullViewType(Desc.Dimension), Format, 0, Desc.NumMips, 0, Desc.GetNumLayers());
	return SRV;
}

VkImageView FRHITexture::GetUnorderedAccessView(int32 MipIndex)
{
	if (!Image || MipIndex < 0 || MipIndex >= Desc.NumMips) return VK_NULL_HANDLE;
	if (VkImageView* Found = UAVs.Find(MipIndex)) return *Found;
	// A storage view addresses a single mip, so there is one view per mip, each spanning all
	// layers.
	return UAVs.Add(MipIndex, CreateView(GetFullViewType(Desc.Dimension), UAVFormat, MipIndex, 1, 0, Desc.GetNumLayers()));
}

VkImageView FRHITexture::GetRenderTargetView(int32 MipIndex, int32 ArraySlice)
{
	if (!Image || MipIndex < 0 || MipIndex >= Desc.NumMips) return VK_NULL_HANDLE;
	// The mip goes in the upper half and the slice in the lower: mip 2, slice 3 gives 0x200000003.
	// The cast to uint32 keeps a slice of -1 at 0xFFFFFFFF instead of letting its sign bits
	// overwrite the mip.
	const int64 Key = ((int64)MipIndex << 32) | (uint32)ArraySlice;
	if (VkImageView* Found = RTVs.Find(Key)) return *Found;
	VkImageView View = VK_NULL_HANDLE;
	if (Desc.Dimension == ETextureDimension::Texture3D)
	{
		// Views of a 2D-array-compatible volume see its slices as layers.
		const int32 Slices = std::max(1, Desc.Depth >> MipIndex);
		// A negative slice selects all of them, otherwise just one is bound. Slices halve with
		// each mip but never drop below one: a depth of 16 has 4 slices at mip 2, and a depth of 4
		// still has 1 at mip 3.
		View = ArraySlice < 0 ? CreateView(VK_IMAGE_VIEW_TYPE_2D_ARRAY, Format, MipIndex, 1, 0, Slices)
		                      : CreateView(VK_IMAGE_VIEW_TYPE_2D, Format, MipIndex, 1, ArraySlice, 1);
	}
	else if (Desc.Dimension == ETextureDimension::Texture2DArray)
	{
		// Unlike volume slices, array layers do not shrink with the mip, so the full count is
		// used.
		View = ArraySlice < 0 ? CreateView(VK_IMAGE_VIEW_TYPE_2D_ARRAY, Format, MipIndex, 1, 0, Desc.ArraySize)
		                      : CreateView(VK_IMAGE_VIEW_TYPE_2D, Format, MipIndex, 1, ArraySlice, 1);
	}
	else
	{
		// A plain 2D texture has one layer, so ArraySlice does not affect the view.
		View = CreateView(VK_IMAGE_VIEW_TYPE_2D, Format, MipIndex, 1, 0, 1);
	}
	return RTVs.Add(Key, View);
}
