/*
 * Describes C++ parameter structures and keeps a program-wide list of global uniform buffers.
 * Registration objects add getter functions to a mutex-guarded registry; later calls copy the
 * list, run the getters and sort the results by shader variable name. That sorted list serves
 * lookups by name and the generated HLSL include, whose text comes from walking each structure's
 * members recursively. Shader binding looks constants up under the same flattened names, so the
 * prefix rules on both sides must stay alike.
 */
#include "ShaderParameterMetadata.h"
#include <algorithm>
#include <mutex>

namespace
{
struct FGlobalUniformBufferRegistry
{
	std::mutex Mutex;
	TArray<const FShaderParametersMetadata* (*)()> Getters;
};
FGlobalUniformBufferRegistry& Registry()
{
	// Built on first call, so registrations from static constructors work in whatever order the
	// source files are initialized.
	static FGlobalUniformBufferRegistry R;
	return R;
}

FString ConstantTypeText(const FShaderParametersMetadata::FMember& M)
{
	const char* Base = "float";
	switch (M.GetBaseType())
	{
	case UBMT_INT32: Base = "int"; break;
	case UBMT_UINT32: Base = "uint"; break;
	case UBMT_BOOL: Base = "bool"; break;
	default: break;
	}
	FString Text(Base);
	// Rows come first: 4 rows and 4 columns of float give float4x4, 3 rows and 1 column give
	// float3, and a scalar stays float.
	if (M.GetNumRows() > 1) Text += FString::Printf("%u", M.GetNumRows());
	if (M.GetNumColumns() > 1) Text += FString::Printf("x%u", M.GetNumColumns());
	return Text;
}

// Appends the HLSL member declarations of a structure's constants, flattening
// included structures and prefixing nested ones; false if it holds anything else.
bool AppendConstantDeclarations(const FShaderParametersMetadata& Struct, const FString& Prefix, FString& Out)
{
	// Cleared by a member that is neither a constant nor a structure to descend into; the walk
	// goes on, so the remaining constants are still declared.
	bool bOk = true;
	for (const FShaderParametersMetadata::FMember& M : Struct.GetMembers())
	{
		if (IsShaderParameterTypeForConstant(M.GetBaseType()))
		{
			Out += "\t" + ConstantTypeText(M) + " " + Prefix + M.GetName();
			if (M.GetNumElements() > 0) Out += FString::Printf("[%u]", M.GetNumElements());
			Out += ";\n";
		}
		else if (M.GetBaseType() == UBMT_INCLUDED_STRUCT && M.GetStructMetadata())
			bOk &= AppendConstantDeclarations(*M.GetStructMetadata(), Prefix, Out);
		else if (M.GetBaseType() == UBMT_NESTED_STRUCT && M.GetStructMetadata())
			bOk &= AppendConstantDeclarations(*M.GetStructMetadata(), Prefix + M.GetName() + "_", Out);
		else
			bOk = false;
	}
	return bOk;
}
}

const char* GetUniformBufferBaseTypeName(EUniformBufferBaseType Type)
{
	switch (Type)
	{
	case UBMT_BOOL: return "bool";
	case UBMT_INT32: return "int32";
	case UBMT_UINT32: return "uint32";
	case UBMT_FLOAT32: return "float";
	case UBMT_TEXTURE: return "texture";
	case UBMT_SAMPLER: return "sampler";
	case UBMT_RDG_TEXTURE: return "graph texture";
	case UBMT_RDG_TEXTURE_SRV: return "graph texture SRV";
	case UBMT_RDG_TEXTURE_UAV: return "graph texture UAV";
	case UBMT_RDG_UNIFORM_BUFFER: return "graph uniform buffer";
	case UBMT_REFERENCED_STRUCT: return "uniform buffer";
	case UBMT_NESTED_STRUCT: return "nested structure";
	case UBMT_INCLUDED_STRUCT: return "included structure";
	case UBMT_RENDER_TARGET_BINDING_SLOTS: return "render targets";
	default: return "invalid";
	}
}

bool IsShaderParameterTypeForConstant(EUniformBufferBaseType Type)
{
	return Type == UBMT_BOOL || Type == UBMT_INT32 || Type == UBMT_UINT32 || Type == UBMT_FLOAT32;
}

bool IsRDGResourceType(EUniformBufferBaseType Type)
{
	return Type == UBMT_RDG_TEXTURE || Type == UBMT_RDG_TEXTURE_SRV || Type == UBMT_RDG_TEXTURE_UAV || Type == UBMT_RDG_UNIFORM_BUFFER;
}

// A null variable name is stored as an empty string, so callers may read its first character
// without a null check.
FShaderParametersMetadata::FShaderParametersMetadata(EUseCase InUseCase, const char* InStructTypeName, const char* InShaderVariableName,
                                                     uint32 InSize, TArray<FMember> InMembers)
	: UseCase(InUseCase), StructTypeName(InStructTypeName), ShaderVariableName(InShaderVariableName ? InShaderVariableName : ""),
	  Size(InSize), Members(std::move(InMembers))
{
}

// Searches direct members only, without descending into included or nested structures; null if the
// name isn't there.
const FShaderParametersMetadata::FMember* FShaderParametersMetadata::FindMember(const FString& Name) const
{
	for (const FMember& M : Members)
		if (Name == M.GetName()) return &M;
	return nullptr;
}

// A structure with variable name Fog and one float Density gives struct FUniformBuffer_Fog and a
// ConstantBuffer of that type named Fog, so HLSL reads Fog.Density.
FString FShaderParametersMetadata::GenerateShaderDeclaration() const
{
	const FString Var(ShaderVariableName);
	FString Body;
	if (!AppendConstantDeclarations(*this, FString(), Body))
		UE_LOG(LogShaderCompilers, Error, "Global uniform buffer %s (%s) holds members other than constants; they are left out",
		       StructTypeName, ShaderVariableName);
	if (Body.IsEmpty()) Body = "\tfloat4 Padding;\n"; // HLSL wants at least one member
	return "struct FUniformBuffer_" + Var + "\n{\n" + Body + "};\nConstantBuffer<FUniformBuffer_" + Var + "> " + Var + ";\n";
}

FGlobalUniformBufferRegistration::FGlobalUniformBufferRegistration(const FShaderParametersMetadata* (*Getter)())
{
	std::lock_guard Lock(Registry().Mutex);
	Registry().Getters.Add(Getter);
}

TArray<const FShaderParametersMetadata*> FShaderParametersMetadata::GetGlobalUniformBuffers()
{
	TArray<const FShaderParametersMetadata* (*)()> Getters;
	{
		std::lock_guard Lock(Registry().Mutex);
		// Copied under the lock and called after its release, so a getter that comes back to this
		// registry doesn't deadlock on the non-recursive mutex.
		Getters = Registry().Getters;
	}
	TArray<const FShaderParametersMetadata*> Out;
	for (auto Getter : Getters) Out.Add(Getter());
	// A fixed order, so that the generated include hashes the same in every run.
	std::sort(Out.begin(), Out.end(), [](const FShaderParametersMetadata* A, const FShaderParametersMetadata* B)
	{
		// Compares text, not pointer values, as addresses can differ from run to run.
		return std::string(A->GetShaderVariableName()) < std::string(B->GetShaderVariableName());
	});
	return Out;
}

const FShaderParametersMetadata* FShaderParametersMetadata::FindGlobalUniformBuffer(const FString& Name)
{
	// The whole list is fetched and sorted again for each lookup, so a call costs more than a
	// plain scan.
	for (const FShaderParametersMetadata* M : GetGlobalUniformBuffers())
		if (Name == M->GetShaderVariableName()) return M;
	return nullptr;
}

FString FShaderParametersMetadata::GenerateGlobalUniformBufferInclude()
{
	FString Out = "// Generated: the global uniform buffers of the program.\n#pragma once\n";
	for (const FShaderParametersMetadata* M : GetGlobalUniformBuffers()) Out += "\n" + M->GenerateShaderDeclaration();
	return Out;
}
