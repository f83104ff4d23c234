#pragma once
#include "ShaderReflection.h"
#include <initializer_list>

class FRHITexture;
class FRHIBuffer;
class FRHISamplerState;

// Parameters for one shader, by name. Constant values are written at the
// offsets the shader's reflection gives for the member of that name; a name the
// shader does not use is dropped. Resources bind to the resource of that name.
class FRHIShaderParameters
{
public:
	// Raw bytes at a member's offset. For an array, ArrayIndex selects the first
	// element, and tightly packed source elements are spread at the array stride.
	void SetValue(const FString& Name, const void* Data, uint32 NumBytes, int32 ArrayIndex = 0,
	              EShaderParameterBaseType Type = EShaderParameterBaseType::Other);
	void SetFloat(const FString& Name, float V) { SetValue(Name, &V, 4, 0, EShaderParameterBaseType::Float); }
	void SetFloats(const FString& Name, std::initializer_list<float> V, int32 ArrayIndex = 0)
	{
		SetValue(Name, V.begin(), (uint32)(V.size() * sizeof(float)), ArrayIndex, EShaderParameterBaseType::Float);
	}
	void SetInt(const FString& Name, int32 V) { SetValue(Name, &V, 4, 0, EShaderParameterBaseType::Int); }
	void SetUInt(const FString& Name, uint32 V) { SetValue(Name, &V, 4, 0, EShaderParameterBaseType::UInt); }

	// The whole contents of the constant buffer of that name, laid out as the
	// shader reflects it; values set by name are written over them.
	void SetUniformBufferContents(const FString& BufferName, TArray<uint8> Bytes);
	const TArray<uint8>* FindUniformBufferContents(const FString& BufferName) const;
	// True when anything given is meant for the buffer: contents or a value of one of its members.
	bool HasDataFor(const FShaderUniformBufferLayout& Layout) const;

	void SetTexture(const FString& Name, FRHITexture* Texture);
	void SetUAV(const FString& Name, FRHITexture* Texture, int32 MipIndex = 0);
	void SetBuffer(const FString& Name, FRHIBuffer* Buffer);  // structured buffers, read-only or not
	void SetSampler(const FString& Name, FRHISamplerState* Sampler);

	struct FValue
	{
		FString Name;
		TArray<uint8> Bytes;
		int32 ArrayIndex = 0;
		EShaderParameterBaseType Type = EShaderParameterBaseType::Other;
	};
	struct FResource
	{
		FString Name;
		FRHITexture* Texture = nullptr;
		FRHIBuffer* Buffer = nullptr;
		FRHISamplerState* Sampler = nullptr;
		int32 MipIndex = 0;
		bool bUAV = false;
	};
	const TArray<FValue>& GetValues() const { return Values; }
	const TArray<FResource>& GetResources() const { return Resources; }
	const FResource* FindResource(const FString& Name) const;

	// Writes every value into the buffer's memory, which holds Layout.Size bytes.
	// Returns the number of values that found a member; mismatched types are
	// logged and skipped.
	int32 WriteUniformBuffer(const FShaderUniformBufferLayout& Layout, uint8* Memory) const;

private:
	struct FBufferContents
	{
		FString Name;
		TArray<uint8> Bytes;
	};
	TArray<FBufferContents> BufferContents;
	TArray<FValue> Values;
	TArray<FResource> Resources;
};
