#pragma once
#include "ShaderParameterMetadata.h"
#include "ShaderReflection.h"

class FRHIShaderParameters;

// A parameter structure bound to one compiled shader by member name: where
// each constant the shader reads lies in the C++ structure and in the shader's
// constant buffer, which resources and uniform buffers it binds. Members the
// shader does not use are dropped (listed, for diagnostics and tests).
class RENDERCORE_API FShaderParameterBindings
{
public:
	struct FConstant
	{
		FString Name;
		int32 BufferIndex = 0;   // into FShaderReflection::UniformBuffers
		uint32 CppOffset = 0;
		uint32 CppStride = 0;    // bytes between C++ array elements
		uint32 ShaderOffset = 0;
		uint32 ShaderStride = 0; // bytes between shader array elements
		uint32 NumElements = 1;
		uint32 CopySize = 0;     // bytes of one element
	};
	struct FResource
	{
		FString Name;
		uint32 CppOffset = 0;
		EUniformBufferBaseType BaseType = UBMT_INVALID;
	};
	struct FUniformBuffer
	{
		FString Name;            // the shader's constant buffer
		int32 BufferIndex = 0;
		uint32 CppOffset = 0;
		EUniformBufferBaseType BaseType = UBMT_INVALID;
		const FShaderParametersMetadata* Struct = nullptr;
		TArray<FConstant> Constants; // offsets within the buffer's own structure
	};

	// Binds every member of Root that the shader uses; mismatched types are
	// logged with the shader's name and dropped.
	void Bind(const FShaderParametersMetadata* Root, const FShaderReflection& Reflection, const FString& ShaderName);

	// Fills Out from a parameter structure of the bound type.
	void Write(const void* Parameters, const FShaderReflection& Reflection, FRHIShaderParameters& Out) const;

	// Nulls the graph resources and graph uniform buffers of a parameter
	// structure that the shader does not bind, so that the graph neither
	// tracks nor transitions them for this pass.
	void ClearUnusedGraphResources(void* Parameters) const;

	// Lays a structure's constants out into one of the shader's constant
	// buffers by name; Out gets the buffer's size. False when no member matched.
	static bool LayoutUniformBuffer(const FShaderParametersMetadata& Struct, const void* Contents, const FShaderUniformBufferLayout& Layout,
	                                const FString& ShaderName, TArray<uint8>& Out);

	const FShaderParametersMetadata* GetRootStruct() const { return Root; }
	const TArray<FConstant>& GetConstants() const { return Constants; }
	const TArray<FResource>& GetResources() const { return Resources; }
	const TArray<FUniformBuffer>& GetUniformBuffers() const { return UniformBuffers; }
	const TArray<FString>& GetDroppedMembers() const { return Dropped; }
	bool IsBound(const FString& ShaderName) const;

private:
	const FShaderParametersMetadata* Root = nullptr;
	TArray<FConstant> Constants;
	TArray<FResource> Resources;
	TArray<FUniformBuffer> UniformBuffers;
	TArray<FString> Dropped;
	TArray<uint32> GraphResourceOffsets; // every graph resource member, bound or not
	TArray<uint32> BoundGraphOffsets;
};
