/*
 * Collects shader parameters by name and later copies the loose values into uniform buffer memory.
 * Values and resources are appended without looking for duplicates, and the later setting takes
 * effect: values are written in order, so a later one overwrites, and resources are searched from
 * the end. Whole-buffer contents are kept apart, one entry per buffer name, and are fetched by
 * lookup rather than by the value writer.
 */
#include "RHIShaderParameters.h"
#include <cstring>

void FRHIShaderParameters::SetValue(const FString& Name, const void* Data, uint32 NumBytes, int32 ArrayIndex, EShaderParameterBaseType Type)
{
	FValue& V = Values.AddDefaulted_GetRef();
	V.Name = Name;
	V.Bytes.resize(NumBytes);
	// The bytes are copied, so the caller's data need only live until this call returns. With zero
	// bytes Data is never read.
	if (NumBytes) std::memcpy(V.Bytes.GetData(), Data, NumBytes);
	V.ArrayIndex = ArrayIndex;
	V.Type = Type;
}

void FRHIShaderParameters::SetUniformBufferContents(const FString& BufferName, TArray<uint8> Bytes)
{
	for (FBufferContents& C : BufferContents)
		if (C.Name == BufferName)
		{
			C.Bytes = std::move(Bytes);
			return;
		}
	BufferContents.Add({BufferName, std::move(Bytes)});
}

const TArray<uint8>* FRHIShaderParameters::FindUniformBufferContents(const FString& BufferName) const
{
	for (const FBufferContents& C : BufferContents)
		if (C.Name == BufferName) return &C.Bytes;
	return nullptr;
}

// Only names are compared here, so a true result does not promise that WriteUniformBuffer will
// accept the value's type or index.
bool FRHIShaderParameters::HasDataFor(const FShaderUniformBufferLayout& Layout) const
{
	if (FindUniformBufferContents(Layout.Name)) return true;
	for (const FValue& V : Values)
		if (Layout.FindMember(V.Name)) return true;
	return false;
}

void FRHIShaderParameters::SetTexture(const FString& Name, FRHITexture* Texture)
{
	FResource& R = Resources.AddDefaulted_GetRef();
	R.Name = Name;
	R.Texture = Texture;
}

void FRHIShaderParameters::SetUAV(const FString& Name, FRHITexture* Texture, int32 MipIndex)
{
	FResource& R = Resources.AddDefaulted_GetRef();
	R.Name = Name;
	R.Texture = Texture;
	R.MipIndex = MipIndex;
	R.bUAV = true;
}

void FRHIShaderParameters::SetBuffer(const FString& Name, FRHIBuffer* Buffer)
{
	FResource& R = Resources.AddDefaulted_GetRef();
	R.Name = Name;
	R.Buffer = Buffer;
}

void FRHIShaderParameters::SetSampler(const FString& Name, FRHISamplerState* Sampler)
{
	FResource& R = Resources.AddDefaulted_GetRef();
	R.Name = Name;
	R.Sampler = Sampler;
}

const FRHIShaderParameters::FResource* FRHIShaderParameters::FindResource(const FString& Name) const
{
	// The last setting of a name wins.
	for (int32 I = Resources.Num() - 1; I >= 0; --I)
		if (Resources[I].Name == Name) return &Resources[I];
	return nullptr;
}

static bool IsCompatible(EShaderParameterBaseType Given, EShaderParameterBaseType Member)
{
	// A value given as Other carries no type to check and fits every member.
	if (Given == EShaderParameterBaseType::Other) return true;
	if (Given == Member) return true;
	// HLSL bools live in 32-bit integers.
	const bool bGivenInt = Given == EShaderParameterBaseType::Int || Given == EShaderParameterBaseType::UInt;
	// The rule is one-sided: an Int value may fill a Bool member, but a Bool value does not fit an
	// Int member.
	const bool bMemberInt = Member == EShaderParameterBaseType::Int || Member == EShaderParameterBaseType::UInt
		|| Member == EShaderParameterBaseType::Bool;
	return bGivenInt && bMemberInt;
}

// Memory must hold Layout.Size bytes. Bytes that no value covers are left as they were, and the
// result counts accepted values, including those cut short.
int32 FRHIShaderParameters::WriteUniformBuffer(const FShaderUniformBufferLayout& Layout, uint8* Memory) const
{
	int32 NumWritten = 0;
	for (const FValue& V : Values)
	{
		const FShaderParameterMember* M = Layout.FindMember(V.Name);
		if (!M) continue;
		if (!IsCompatible(V.Type, M->BaseType))
		{
			UE_LOG(LogRHI, Error, "Shader parameter %s: the value's type does not match the member's", *V.Name);
			continue;
		}
		// The sign is tested first because the cast would turn -1 into a huge index.
		if (V.ArrayIndex < 0 || (uint32)V.ArrayIndex >= M->NumElements)
		{
			UE_LOG(LogRHI, Error, "Shader parameter %s: element %d is outside the array of %u", *V.Name, V.ArrayIndex, M->NumElements);
			continue;
		}
		const uint32 Stride = M->ArrayStride ? M->ArrayStride : M->Size;
		const uint32 ElementSize = M->ElementSize ? M->ElementSize : M->Size;
		uint32 Src = 0;
		// Source bytes are packed while array elements lie a stride apart. With offset 32, stride
		// 16, element size 4 and start index 1, 12 source bytes land at 48, 64 and 80, four at
		// each.
		for (uint32 Element = (uint32)V.ArrayIndex; Element < M->NumElements && Src < (uint32)V.Bytes.Num(); ++Element)
		{
			const uint32 Dest = M->Offset + Element * Stride;
			const uint32 N = std::min<uint32>(ElementSize, (uint32)V.Bytes.Num() - Src);
			if (Dest + N > Layout.Size) break;
			std::memcpy(Memory + Dest, V.Bytes.GetData() + Src, N);
			Src += N;
		}
		if (Src < (uint32)V.Bytes.Num())
			UE_LOG(LogRHI, Warning, "Shader parameter %s: %d bytes given, %u fit the member", *V.Name, V.Bytes.Num(), Src);
		++NumWritten;
	}
	return NumWritten;
}
