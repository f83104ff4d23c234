/*
 * Creates a Vulkan buffer with its own memory allocation and releases both on destruction. Upload
 * and readback buffers live in host-visible memory that stays mapped for their lifetime; others
 * prefer device-local memory. The constructor cannot return an error, so on failure it leaves
 * Buffer unset.
 */
#include "RHIBuffer.h"
#include "VulkanDevice.h"
#include "VulkanUtil.h"

FRHIBuffer::FRHIBuffer(FVulkanDevice& InDevice, uint64 InSize, EBufferUsageFlags InUsage, const FString& InDebugName)
	: Device(InDevice), Size(InSize), Usage(InUsage)
{
	if (Size == 0)
	{
		UE_LOG(LogRHI, Error, "Buffer %s: size 0", *InDebugName);
		return;
	}
	VkBufferCreateInfo Info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
	Info.size = Size;
	// Every buffer can be the source or target of a copy, whatever its usage flags say.
	Info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
	if (EnumHasAnyFlags(Usage, EBufferUsageFlags::UniformBuffer)) Info.usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
	if (EnumHasAnyFlags(Usage, EBufferUsageFlags::StructuredBuffer)) Info.usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
	if (EnumHasAnyFlags(Usage, EBufferUsageFlags::VertexBuffer)) Info.usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
	if (EnumHasAnyFlags(Usage, EBufferUsageFlags::IndexBuffer)) Info.usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
	Info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
	VkBuffer NewBuffer = VK_NULL_HANDLE;
	if (!VERIFY_VK(vkCreateBuffer(Device.GetDevice(), &Info, nullptr, &NewBuffer))) return;

	// Host memory is also asked to be coherent, so CPU writes and reads need no explicit flush or
	// invalidate.
	const bool bHost = EnumHasAnyFlags(Usage, EBufferUsageFlags::Upload | EBufferUsageFlags::Readback);
	VkMemoryRequirements Req;
	vkGetBufferMemoryRequirements(Device.GetDevice(), NewBuffer, &Req);
	VkMemoryAllocateInfo Alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
	Alloc.allocationSize = Req.size;
	Alloc.memoryTypeIndex = bHost
		? Device.FindMemoryType(Req.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT)
		: Device.FindMemoryType(Req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
	// No device-local type fits: property mask 0 accepts any type the buffer allows. Host buffers
	// get no such fallback because they must be mappable.
	if (Alloc.memoryTypeIndex == ~0u && !bHost) Alloc.memoryTypeIndex = Device.FindMemoryType(Req.memoryTypeBits, 0);
	if (Alloc.memoryTypeIndex == ~0u)
	{
		UE_LOG(LogRHI, Error, "Buffer %s: no suitable memory type", *InDebugName);
		vkDestroyBuffer(Device.GetDevice(), NewBuffer, nullptr);
		return;
	}
	// The order matters: memory is allocated, bound at offset 0, then mapped. If a later step
	// fails, the buffer is destroyed here and the memory is left in Memory for the destructor to
	// free.
	if (!VERIFY_VK(vkAllocateMemory(Device.GetDevice(), &Alloc, nullptr, &Memory))
		|| !VERIFY_VK(vkBindBufferMemory(Device.GetDevice(), NewBuffer, Memory, 0))
		|| (bHost && !VERIFY_VK(vkMapMemory(Device.GetDevice(), Memory, 0, VK_WHOLE_SIZE, 0, &Mapped))))
	{
		vkDestroyBuffer(Device.GetDevice(), NewBuffer, nullptr);
		return;
	}
	Buffer = NewBuffer;
}

FRHIBuffer::~FRHIBuffer()
{
	// The buffer goes before the memory it is bound to; freeing the memory also ends its mapping.
	if (Buffer) vkDestroyBuffer(Device.GetDevice(), Buffer, nullptr);
	if (Memory) vkFreeMemory(Device.GetDevice(), Memory, nullptr);
}
