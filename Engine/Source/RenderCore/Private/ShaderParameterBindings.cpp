/*
 * Matches the members of a C++ parameter structure to what a compiled shader declares, then uses
 * that match to move values into shader parameters. Bind walks the structure and records
 * constants, uniform buffers and resources by shader name and C++ byte offset; Write replays those
 * records against a live structure. Write indexes the reflection with the buffer indices that Bind
 * stored, so both need the same reflection. Graph resource offsets are kept in two lists, found
 * and bound, so that ClearUnusedGraphResources can null the difference.
 */
#include "ShaderParameterBindings.h"
#include "RHIShaderParameters.h"
#include "RHISamplerState.h"
#include "RHIUniformBuffer.h"
#include "RenderGraphResources.h"
#include <cstring>
#include <functional>

namespace
{
bool IsCompatibleConstant(EUniformBufferBaseType Cpp, EShaderParameterBaseType Shader)
{
	switch (Cpp)
	{
	case UBMT_FLOAT32: return Shader == EShaderParameterBaseType::Float;
	// 32-bit integers and HLSL bools share their bits.
	case UBMT_INT32:
	case UBMT_UINT32:
	case UBMT_BOOL:
		return Shader == EShaderParameterBaseType::Int || Shader == EShaderParameterBaseType::UInt || Shader == EShaderParameterBaseType::Bool;
	default: return false;
	}
}

bool IsCompatibleResource(EUniformBufferBaseType Cpp, EShaderResourceType Shader)
{
	switch (Cpp)
	{
	case UBMT_TEXTURE:
	case UBMT_RDG_TEXTURE:
	case UBMT_RDG_TEXTURE_SRV: return Shader == EShaderResourceType::Texture;
	case UBMT_RDG_TEXTURE_UAV: return Shader == EShaderResourceType::UAVTexture;
	case UBMT_SAMPLER: return Shader == EShaderResourceType::Sampler;
	default: return false;
	}
}

template <typename T>
T ReadMember(const void* Parameters, uint32 Offset)
{
	// The offset is only a byte position, so memcpy avoids reading through a pointer of the wrong
	// type or alignment; T has to be trivially copyable.
	T Value;
	std::memcpy(&Value, (const uint8*)Parameters + Offset, sizeof(T));
	return Value;
}

// Matches a constant to a buffer member; a mismatch is logged and the member dropped.
bool MatchConstant(const FShaderParametersMetadata::FMember& M, const FString& Name, uint32 CppOffset, const FShaderParameterMember& S,
                   int32 BufferIndex, const FString& ShaderName, FShaderParameterBindings::FConstant& Out)
{
	const uint32 CppColumns = M.GetNumColumns();
	// A column count of zero in the reflection counts as one, so it compares equal to a C++ member
	// with one column.
	const uint32 ShaderColumns = S.NumColumns ? S.NumColumns : 1;
	if (!IsCompatibleConstant(M.GetBaseType(), S.BaseType) || M.GetNumRows() != S.NumRows || CppColumns != ShaderColumns)
	{
		UE_LOG(LogShaderCompilers, Error, "%s: parameter %s is a %s with %u x %u components in C++ but not in the shader; it is not bound",
		       *ShaderName, *Name, GetUniformBufferBaseTypeName(M.GetBaseType()), M.GetNumRows(), CppColumns);
		return false;
	}
	const uint32 CppElements = M.GetNumElements() ? M.GetNumElements() : 1;
	// An element count of zero in C++ and an array stride of zero in the shader both mean a plain
	// member; the two sides have to agree before strides are used.
	if ((M.GetNumElements() > 0) != (S.ArrayStride > 0))
	{
		UE_LOG(LogShaderCompilers, Error, "%s: parameter %s is an array on one side only; it is not bound", *ShaderName, *Name);
		return false;
	}
	if (CppElements != S.NumElements)
		UE_LOG(LogShaderCompilers, Warning, "%s: parameter %s has %u elements in C++ and %u in the shader; the common ones are bound",
		       *ShaderName, *Name, CppElements, S.NumElements);
	Out.Name = Name;
	Out.BufferIndex = BufferIndex;
	Out.CppOffset = CppOffset;
	Out.CppStride = M.GetElementSize();
	Out.ShaderOffset = S.Offset;
	Out.ShaderStride = S.ArrayStride;
	// With 8 elements in C++ and 4 in the shader, 4 are bound; the lower count also keeps reads
	// inside the C++ member.
	Out.NumElements = std::min(CppElements, S.NumElements);
	// The smaller element wins: a 16-byte C++ element facing a 12-byte shader one copies 12 bytes
	// and leaves the shader's next member alone. An ElementSize of zero falls back to the member's
	// whole size.
	Out.CopySize = std::min(M.GetElementSize(), S.ElementSize ? S.ElementSize : S.Size);
	return true;
}

void CopyConstants(const TArray<FShaderParameterBindings::FConstant>& Constants, const uint8* Source, TArray<uint8>& Dest, int32 BufferIndex)
{
	for (const FShaderParameterBindings::FConstant& C : Constants)
	{
		// A negative BufferIndex switches the filter off, for lists whose constants all belong to
		// one buffer.
		if (BufferIndex >= 0 && C.BufferIndex != BufferIndex) continue;
		for (uint32 E = 0; E < C.NumElements; ++E)
		{
			// Each side steps by its own stride: with ShaderOffset 32, ShaderStride 16 and
			// CppStride 4, element 2 is read 8 bytes into the member and written at byte 64.
			const uint32 To = C.ShaderOffset + E * C.ShaderStride;
			// An element that would cross the end of the buffer isn't copied in part.
			if (To + C.CopySize > (uint32)Dest.Num()) break;
			std::memcpy(Dest.GetData() + To, Source + C.CppOffset + E * C.CppStride, C.CopySize);
		}
	}
}

// The constants of a uniform buffer's own structure, matched to one of the
// shader's constant buffers.
void BindBufferConstants(const FShaderParametersMetadata& Struct, const FString& Prefix, uint32 BaseOffset, const FShaderUniformBufferLayout& Layout,
                         int32 BufferIndex, const FString& ShaderName, TArray<FShaderParameterBindings::FConstant>& Out)
{
	// Included structures keep the prefix, nested ones add their name and an underscore: Color
	// inside nested Light is looked up as Light_Color. Offsets add up on the way down, so
	// CppOffset counts from the start of the outermost structure. A constant the buffer lacks is
	// skipped without a message.
	for (const FShaderParametersMetadata::FMember& M : Struct.GetMembers())
	{
		const FString Name = Prefix + M.GetName();
		if (IsShaderParameterTypeForConstant(M.GetBaseType()))
		{
			FShaderParameterBindings::FConstant C;
			if (const FShaderParameterMember* S = Layout.FindMember(Name))
				if (MatchConstant(M, Name, BaseOffset + M.GetOffset(), *S, BufferIndex, ShaderName, C)) Out.Add(C);
		}
		else if (M.GetBaseType() == UBMT_INCLUDED_STRUCT && M.GetStructMetadata())
			BindBufferConstants(*M.GetStructMetadata(), Prefix, BaseOffset + M.GetOffset(), Layout, BufferIndex, ShaderName, Out);
		else if (M.GetBaseType() == UBMT_NESTED_STRUCT && M.GetStructMetadata())
			BindBufferConstants(*M.GetStructMetadata(), Name + "_", BaseOffset + M.GetOffset(), Layout, BufferIndex, ShaderName, Out);
	}
}

bool IsUniformBufferName(const FShaderReflection& R, const FString& Name)
{
	for (const FShaderUniformBufferLayout& UB : R.UniformBuffers)
		if (UB.Name == Name) return true;
	return false;
}
}

// Builds the bytes of one buffer without a bound parameter set. The buffer index 0 given to the
// match is a placeholder, as the copy runs with the filter off. Bytes no member covers stay zero;
// if not one constant matched, the result is false but Out still has the full layout size.
bool FShaderParameterBindings::LayoutUniformBuffer(const FShaderParametersMetadata& Struct, const void* Contents,
                                                   const FShaderUniformBufferLayout& Layout, const FString& ShaderName, TArray<uint8>& Out)
{
	TArray<FConstant> Matched;
	BindBufferConstants(Struct, FString(), 0, Layout, 0, ShaderName, Matched);
	Out.assign(Layout.Size, 0);
	CopyConstants(Matched, (const uint8*)Contents, Out, -1);
	return !Matched.IsEmpty();
}

bool FShaderParameterBindings::IsBound(const FString& ShaderName) const
{
	for (const FConstant& C : Constants)
		if (C.Name == ShaderName) return true;
	for (const FResource& R : Resources)
		if (R.Name == ShaderName) return true;
	for (const FUniformBuffer& U : UniformBuffers)
		if (U.Name == ShaderName) return true;
	return false;
}

// Starts from an empty object, so binding again leaves no records from an earlier shader; a null
// root stops there with nothing bound.
void FShaderParameterBindings::Bind(const FShaderParametersMetadata* InRoot, const FShaderReflection& Reflection, const FString& ShaderName)
{
	*this = FShaderParameterBindings();
	Root = InRoot;
	if (!Root) return;

	// Loose constants live in the buffers that are not uniform buffers of
	// global structures (those are bound whole, by their variable name).
	TArray<int32> LooseBuffers;
	for (int32 I = 0; I < Reflection.UniformBuffers.Num(); ++I)
		if (!FShaderParametersMetadata::FindGlobalUniformBuffer(Reflection.UniformBuffers[I].Name)) LooseBuffers.Add(I);

	// A std::function rather than a plain lambda, because the body calls itself by name for
	// included and nested structures.
	std::function<void(const FShaderParametersMetadata&, const FString&, uint32)> Visit =
		[&](const FShaderParametersMetadata& Struct, const FString& Prefix, uint32 BaseOffset)
	{
		for (const FShaderParametersMetadata::FMember& M : Struct.GetMembers())
		{
			const FString Name = Prefix + M.GetName();
			const uint32 Offset = BaseOffset + M.GetOffset();
			const EUniformBufferBaseType Type = M.GetBaseType();
			if (IsShaderParameterTypeForConstant(Type))
			{
				// Keeps a name from being dropped twice: a constant that was found but didn't
				// match is already added to Dropped inside the loop.
				bool bFound = false;
				for (int32 Index : LooseBuffers)
					if (const FShaderParameterMember* S = Reflection.UniformBuffers[Index].FindMember(Name))
					{
						bFound = true;
						FConstant C;
						if (MatchConstant(M, Name, Offset, *S, Index, ShaderName, C)) Constants.Add(C);
						else Dropped.Add(Name);
						break;
					}
				if (!bFound) Dropped.Add(Name);
			}
			else if (Type == UBMT_INCLUDED_STRUCT && M.GetStructMetadata())
				Visit(*M.GetStructMetadata(), Prefix, Offset);
			else if (Type == UBMT_NESTED_STRUCT && M.GetStructMetadata())
				Visit(*M.GetStructMetadata(), Name + "_", Offset);
			else if (Type == UBMT_REFERENCED_STRUCT || Type == UBMT_RDG_UNIFORM_BUFFER)
			{
				// Recorded before any early exit, so a graph member the shader ignores is still
				// known to ClearUnusedGraphResources; only a successful bind adds it to
				// BoundGraphOffsets.
				if (Type == UBMT_RDG_UNIFORM_BUFFER) GraphResourceOffsets.Add(Offset);
				const FShaderParametersMetadata* Struct = M.GetStructMetadata();
				// The shader variable name wins over the member name; a structure with an empty
				// one is looked up by the prefixed member name.
				const FString BufferName = Struct && Struct->GetShaderVariableName()[0] ? FString(Struct->GetShaderVariableName()) : Name;
				int32 Index = INDEX_NONE;
				for (int32 I = 0; I < Reflection.UniformBuffers.Num(); ++I)
					if (Reflection.UniformBuffers[I].Name == BufferName) Index = I;
				if (Index == INDEX_NONE || !Struct)
				{
					Dropped.Add(Name);
					continue;
				}
				FUniformBuffer& U = UniformBuffers.AddDefaulted_GetRef();
				U.Name = BufferName;
				U.BufferIndex = Index;
				U.CppOffset = Offset;
				U.BaseType = Type;
				U.Struct = Struct;
				// The base offset restarts at 0, because these constants are read from the
				// buffer's own contents and not from the parameter structure.
				BindBufferConstants(*Struct, FString(), 0, Reflection.UniformBuffers[Index], Index, ShaderName, U.Constants);
				if (Type == UBMT_RDG_UNIFORM_BUFFER) BoundGraphOffsets.Add(Offset);
			}
			else if (Type == UBMT_TEXTURE || Type == UBMT_SAMPLER || Type == UBMT_RDG_TEXTURE || Type == UBMT_RDG_TEXTURE_SRV
			         || Type == UBMT_RDG_TEXTURE_UAV)
			{
				if (IsRDGResourceType(Type)) GraphResourceOffsets.Add(Offset);
				const FShaderResourceBinding* S = Reflection.FindResource(Name);
				if (!S || IsUniformBufferName(Reflection, Name))
				{
					Dropped.Add(Name);
					continue;
				}
				if (!IsCompatibleResource(Type, S->Type))
				{
					UE_LOG(LogShaderCompilers, Error, "%s: parameter %s is a %s in C++ and a %s in the shader; it is not bound", *ShaderName,
					       *Name, GetUniformBufferBaseTypeName(Type), GetShaderResourceTypeName(S->Type));
					Dropped.Add(Name);
					continue;
				}
				Resources.Add({Name, Offset, Type});
				if (IsRDGResourceType(Type)) BoundGraphOffsets.Add(Offset);
			}
			// Render-target slots belong to the pass, not to a shader.
		}
	};
	Visit(*Root, FString(), 0);
}

// Gathers the constants per buffer and sends each filled buffer once, then sets textures, UAVs and
// samplers one by one. Parameters must point to an instance of the root structure, as its members
// are read by raw offset; a null root or pointer writes nothing.
void FShaderParameterBindings::Write(const void* Parameters, const FShaderReflection& Reflection, FRHIShaderParameters& Out) const
{
	if (!Root || !Parameters) return;
	const uint8* Bytes = (const uint8*)Parameters;
	TArray<TArray<uint8>> Buffers(Reflection.UniformBuffers.Num());
	auto BufferFor = [&](int32 Index) -> TArray<uint8>&
	{
		TArray<uint8>& B = Buffers[Index];
		// Allocated on first use, so an empty array marks a buffer nothing has asked for, and it
		// is skipped when sending. Fresh bytes are zero, which is what unmatched gaps hold.
		if (B.IsEmpty()) B.resize(Reflection.UniformBuffers[Index].Size, 0);
		return B;
	};
	for (const FConstant& C : Constants) (void)BufferFor(C.BufferIndex);
	for (int32 I = 0; I < Buffers.Num(); ++I)
		if (!Buffers[I].IsEmpty()) CopyConstants(Constants, Bytes, Buffers[I], I);

	for (const FUniformBuffer& U : UniformBuffers)
	{
		const uint8* Contents = nullptr;
		if (U.BaseType == UBMT_REFERENCED_STRUCT)
		{
			const FRHIUniformBuffer* Buffer = ((const TRefCountPtr<FRHIUniformBuffer>*)(Bytes + U.CppOffset))->GetReference();
			// Layouts are compared by address: the recorded offsets hold only for the very
			// metadata object used in Bind.
			if (Buffer && Buffer->GetLayout() == U.Struct) Contents = Buffer->GetContents();
		}
		else
		{
			const FRDGUniformBuffer* Buffer = ReadMember<const FRDGUniformBuffer*>(Bytes, U.CppOffset);
			if (Buffer && Buffer->GetLayout() == U.Struct) Contents = Buffer->GetContents();
		}
		if (!Contents)
		{
			UE_LOG(LogRHI, Error, "Uniform buffer %s (%s) is not set", *U.Name, U.Struct->GetStructTypeName());
			continue;
		}
		CopyConstants(U.Constants, Contents, BufferFor(U.BufferIndex), -1);
	}
	for (int32 I = 0; I < Buffers.Num(); ++I)
		if (!Buffers[I].IsEmpty()) Out.SetUniformBufferContents(Reflection.UniformBuffers[I].Name, std::move(Buffers[I]));

	for (const FResource& R : Resources)
	{
		FRHITexture* Texture = nullptr;
		switch (R.BaseType)
		{
		case UBMT_TEXTURE: Texture = ReadMember<FRHITexture*>(Bytes, R.CppOffset); break;
		case UBMT_RDG_TEXTURE:
			if (const FRDGTexture* T = ReadMember<const FRDGTexture*>(Bytes, R.CppOffset)) Texture = T->GetRHI();
			break;
		case UBMT_RDG_TEXTURE_SRV:
			if (const FRDGTextureSRV* V = ReadMember<const FRDGTextureSRV*>(Bytes, R.CppOffset)) Texture = V->GetParent()->GetRHI();
			break;
		case UBMT_RDG_TEXTURE_UAV:
			if (const FRDGTextureUAV* V = ReadMember<const FRDGTextureUAV*>(Bytes, R.CppOffset))
			{
				if (FRHITexture* T = V->GetParent()->GetRHI()) Out.SetUAV(R.Name, T, V->Desc.MipLevel);
				// Inside the switch this continues the loop over resources, so the texture check
				// after the switch isn't reached.
				continue;
			}
			break;
		case UBMT_SAMPLER:
			if (FRHISamplerState* S = ReadMember<FRHISamplerState*>(Bytes, R.CppOffset))
			{
				Out.SetSampler(R.Name, S);
				continue;
			}
			break;
		default: break;
		}
		if (Texture) Out.SetTexture(R.Name, Texture);
		else UE_LOG(LogRHI, Error, "Shader parameter %s (%s) is bound by the shader but not set", *R.Name, GetUniformBufferBaseTypeName(R.BaseType));
	}
}

// Nulls the graph pointers in the caller's structure that the bound shader has no use for. Each
// such member is a single raw pointer, as Write reads it, so sizeof(void*) bytes are cleared. It
// relies on the offset lists filled by Bind.
void FShaderParameterBindings::ClearUnusedGraphResources(void* Parameters) const
{
	if (!Parameters) return;
	for (uint32 Offset : GraphResourceOffsets)
		if (!BoundGraphOffsets.Contains(Offset)) std::memset((uint8*)Parameters + Offset, 0, sizeof(void*));
}
