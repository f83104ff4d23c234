#pragma once
#include "RHIDefinitions.h"

// What a member of a shader parameter structure is.
enum EUniformBufferBaseType : uint8
{
	UBMT_INVALID,
	UBMT_BOOL,
	UBMT_INT32,
	UBMT_UINT32,
	UBMT_FLOAT32,
	UBMT_TEXTURE,                  // FRHITexture*
	UBMT_SAMPLER,                  // FRHISamplerState*
	UBMT_RDG_TEXTURE,              // FRDGTexture*, read as a shader resource
	UBMT_RDG_TEXTURE_SRV,          // FRDGTextureSRV*
	UBMT_RDG_TEXTURE_UAV,          // FRDGTextureUAV*
	UBMT_RDG_UNIFORM_BUFFER,       // a graph uniform buffer of another structure
	UBMT_REFERENCED_STRUCT,        // a uniform buffer of another structure, outside the graph
	UBMT_NESTED_STRUCT,            // a structure whose members take its name as a prefix
	UBMT_INCLUDED_STRUCT,          // a structure whose members are flattened into this one
	UBMT_RENDER_TARGET_BINDING_SLOTS,
};
RENDERCORE_API const char* GetUniformBufferBaseTypeName(EUniformBufferBaseType Type);
RENDERCORE_API bool IsShaderParameterTypeForConstant(EUniformBufferBaseType Type);
RENDERCORE_API bool IsRDGResourceType(EUniformBufferBaseType Type);

// The description of a shader parameter structure, built by the
// BEGIN_SHADER_PARAMETER_STRUCT macros on first use: the structure's name,
// size and members in declaration order.
class FShaderParametersMetadata
{
public:
	enum class EUseCase : uint8
	{
		ShaderParameterStruct, // the parameters of a shader or a pass
		UniformBuffer,         // a global uniform buffer, known to shaders by its variable name
	};

	class FMember
	{
	public:
		FMember(const char* InName, const char* InShaderType, uint32 InOffset, EUniformBufferBaseType InBaseType, uint32 InNumRows,
		        uint32 InNumColumns, uint32 InNumElements, uint32 InElementSize, const FShaderParametersMetadata* InStruct)
			: Name(InName), ShaderType(InShaderType), Offset(InOffset), BaseType(InBaseType), NumRows(InNumRows), NumColumns(InNumColumns),
			  NumElements(InNumElements), ElementSize(InElementSize), Struct(InStruct) {}

		const char* GetName() const { return Name; }
		// The HLSL type text of resources ("Texture2D", "RWTexture2D<float4>"); empty for constants.
		const char* GetShaderType() const { return ShaderType; }
		uint32 GetOffset() const { return Offset; }
		EUniformBufferBaseType GetBaseType() const { return BaseType; }
		// Vector size of a constant (rows of a matrix), and the columns of a matrix (else 1).
		uint32 GetNumRows() const { return NumRows; }
		uint32 GetNumColumns() const { return NumColumns; }
		// Elements of an array; 0 when the member is not an array.
		uint32 GetNumElements() const { return NumElements; }
		// Bytes of one element in the C++ structure.
		uint32 GetElementSize() const { return ElementSize; }
		uint32 GetMemberSize() const { return ElementSize * (NumElements ? NumElements : 1); }
		const FShaderParametersMetadata* GetStructMetadata() const { return Struct; }

	private:
		const char* Name;
		const char* ShaderType;
		uint32 Offset;
		EUniformBufferBaseType BaseType;
		uint32 NumRows;
		uint32 NumColumns;
		uint32 NumElements;
		uint32 ElementSize;
		const FShaderParametersMetadata* Struct;
	};

	FShaderParametersMetadata(EUseCase InUseCase, const char* InStructTypeName, const char* InShaderVariableName, uint32 InSize,
	                          TArray<FMember> InMembers);

	EUseCase GetUseCase() const { return UseCase; }
	const char* GetStructTypeName() const { return StructTypeName; }
	// The name shaders know a global uniform buffer by ("WorkingColorSpace"); empty otherwise.
	const char* GetShaderVariableName() const { return ShaderVariableName; }
	uint32 GetSize() const { return Size; }
	const TArray<FMember>& GetMembers() const { return Members; }
	const FMember* FindMember(const FString& Name) const;

	// HLSL for a global uniform buffer: a structure of its constants and a
	// ConstantBuffer of it under the shader variable name, so that shaders read
	// WorkingColorSpace.ToXYZ. Resources are not allowed in them (logged).
	FString GenerateShaderDeclaration() const;

	// Global uniform buffer structures registered by IMPLEMENT_GLOBAL_SHADER_PARAMETER_STRUCT.
	static TArray<const FShaderParametersMetadata*> GetGlobalUniformBuffers();
	static const FShaderParametersMetadata* FindGlobalUniformBuffer(const FString& ShaderVariableName);
	// The text of "/Engine/Generated/GeneratedUniformBuffers.ush": every global uniform buffer.
	static FString GenerateGlobalUniformBufferInclude();

private:
	EUseCase UseCase;
	const char* StructTypeName;
	const char* ShaderVariableName;
	uint32 Size;
	TArray<FMember> Members;
};

// Static registration of a global uniform buffer structure's metadata getter.
struct RENDERCORE_API FGlobalUniformBufferRegistration
{
	explicit FGlobalUniformBufferRegistration(const FShaderParametersMetadata* (*Getter)());
};
