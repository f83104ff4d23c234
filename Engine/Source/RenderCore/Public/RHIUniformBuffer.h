#pragma once
#include "ShaderParameterMetadata.h"
#include "Templates/RefCounting.h"
#include <cstring>

// The contents of a uniform buffer outside the render graph: a copy of a
// parameter structure with its metadata. It is laid out into each shader's
// reflected constant buffer of that name when bound, so that member offsets
// always come from the compiled shader.
class FRHIUniformBuffer : public FRefCountedObject
{
public:
	FRHIUniformBuffer(const FShaderParametersMetadata* InLayout, const void* Contents)
		: Layout(InLayout), Data(InLayout->GetSize())
	{
		std::memcpy(Data.GetData(), Contents, Data.size());
	}
	const FShaderParametersMetadata* GetLayout() const { return Layout; }
	const uint8* GetContents() const { return Data.GetData(); }
	void Update(const void* Contents) { std::memcpy(Data.GetData(), Contents, Data.size()); }

private:
	const FShaderParametersMetadata* Layout;
	TArray<uint8> Data;
};

enum EUniformBufferUsage : uint8
{
	UniformBuffer_SingleDraw,
	UniformBuffer_SingleFrame,
	UniformBuffer_MultiFrame,
};

template <typename TBufferStruct>
class TUniformBufferRef : public TRefCountPtr<FRHIUniformBuffer>
{
public:
	TUniformBufferRef() = default;

	static TUniformBufferRef CreateUniformBufferImmediate(const TBufferStruct& Value, EUniformBufferUsage Usage = UniformBuffer_SingleFrame)
	{
		(void)Usage; // the contents are copied either way
		return TUniformBufferRef(new FRHIUniformBuffer(TBufferStruct::FTypeInfo::GetStructMetadata(), &Value));
	}
	// Replaces the contents in place; holders of this reference see the new values.
	void UpdateUniformBufferImmediate(const TBufferStruct& Value)
	{
		if (this->IsValid()) this->GetReference()->Update(&Value);
		else *this = CreateUniformBufferImmediate(Value);
	}

private:
	explicit TUniformBufferRef(FRHIUniformBuffer* Buffer) : TRefCountPtr<FRHIUniformBuffer>(Buffer) {}
};
