#pragma once
#include "RHIDefinitions.h"

// What a compiled shader binds: its resources (from glslang's reflection after
// I/O mapping) and the layout of its constant buffers (from SPIRV-Cross, which
// reports the offsets that HLSL packing gives).

enum class EShaderResourceType : uint8
{
	UniformBuffer,      // cbuffer, including "$Global" for loose parameters
	Texture,            // Texture2D/3D/2DArray: a sampled image
	Sampler,            // SamplerState
	UAVTexture,         // RWTexture*: a storage image
	StructuredBuffer,   // StructuredBuffer / ByteAddressBuffer: a read-only storage buffer
	RWStructuredBuffer, // RWStructuredBuffer / RWByteAddressBuffer
};
RENDERCORE_API const char* GetShaderResourceTypeName(EShaderResourceType Type);

struct FShaderResourceBinding
{
	FString Name;
	EShaderResourceType Type = EShaderResourceType::Texture;
	uint32 Set = 0;
	uint32 Binding = 0;
};

enum class EShaderParameterBaseType : uint8 { Float, Int, UInt, Bool, Half, Struct, Other };

// One member of a constant buffer. Members of nested structures are listed
// flattened with dotted names ("Outer.Inner").
struct FShaderParameterMember
{
	FString Name;
	uint32 Offset = 0;
	uint32 Size = 0;          // bytes the member spans, every element of an array
	uint32 ElementSize = 0;   // bytes of one element's data
	uint32 ArrayStride = 0;   // 0 when not an array
	uint32 NumElements = 1;
	EShaderParameterBaseType BaseType = EShaderParameterBaseType::Float;
	uint8 NumRows = 1;        // vector size
	uint8 NumColumns = 1;     // columns of a matrix
};

struct FShaderUniformBufferLayout
{
	FString Name;
	uint32 Binding = 0;
	uint32 Size = 0;
	TArray<FShaderParameterMember> Members;

	const FShaderParameterMember* FindMember(const FString& MemberName) const;
};

struct FShaderReflection
{
	TArray<FShaderResourceBinding> Resources; // every bound resource, uniform buffers included
	TArray<FShaderUniformBufferLayout> UniformBuffers;
	uint32 ThreadGroupSize[3] = {0, 0, 0};

	const FShaderResourceBinding* FindResource(const FString& Name) const;
	// The constant-buffer member of that name in any of the shader's buffers.
	const FShaderParameterMember* FindMember(const FString& Name, const FShaderUniformBufferLayout** OutBuffer = nullptr) const;
};
