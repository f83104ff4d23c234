#pragma once
#include "RHITexture.h"
#include "RenderTargetPool.h"
#include "ShaderParameterMetadata.h"
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Templates/RefCounting.h"

class FRDGBuilder;

// The colour a render target is cleared to when a pass binds it with EClear.
struct FClearValueBinding
{
	float Color[4] = {0, 0, 0, 0};

	FClearValueBinding() = default;
	FClearValueBinding(float R, float G, float B, float A) : Color{R, G, B, A} {}

	static const FClearValueBinding None;
	static const FClearValueBinding Black;
	static const FClearValueBinding White;
	static const FClearValueBinding Transparent;
};

// What a graph texture is. Extent is in texels of mip 0; Depth counts the
// slices of a volume, ArraySize the layers of an array.
struct RENDERCORE_API FRDGTextureDesc
{
	ETextureDimension Dimension = ETextureDimension::Texture2D;
	EPixelFormat Format = PF_Unknown;
	FIntPoint Extent = FIntPoint(1, 1);
	uint16 Depth = 1;
	uint16 ArraySize = 1;
	uint8 NumMips = 1;
	ETextureCreateFlags Flags = TexCreate_None;
	FClearValueBinding ClearValue;

	static FRDGTextureDesc Create2D(FIntPoint Extent, EPixelFormat Format, FClearValueBinding ClearValue, ETextureCreateFlags Flags,
	                                uint8 NumMips = 1);
	static FRDGTextureDesc Create2DArray(FIntPoint Extent, EPixelFormat Format, FClearValueBinding ClearValue, ETextureCreateFlags Flags,
	                                     uint16 ArraySize);
	static FRDGTextureDesc Create3D(FIntVector Size, EPixelFormat Format, FClearValueBinding ClearValue, ETextureCreateFlags Flags);
	static FRDGTextureDesc FromRHI(const FRHITextureDesc& Desc);

	bool IsTexture2D() const { return Dimension == ETextureDimension::Texture2D; }
	bool IsTexture3D() const { return Dimension == ETextureDimension::Texture3D; }
	bool IsTextureArray() const { return Dimension == ETextureDimension::Texture2DArray; }
	FIntVector GetSize() const { return FIntVector(Extent.X, Extent.Y, IsTexture3D() ? Depth : 1); }
	bool IsValid() const;
	FRHITextureDesc ToRHIDesc(const FString& DebugName) const;
	// Equal in everything that makes the texture (the clear colour is only a default).
	bool IsCompatible(const FRDGTextureDesc& Other) const;
};

// A texture of one graph: created by FRDGBuilder::CreateTexture (its memory
// comes from the render-target pool when the first pass that uses it runs) or
// registered from a pooled texture.
class RENDERCORE_API FRDGTexture
{
public:
	const char* const Name;
	const FRDGTextureDesc Desc;

	// The texture on the device; valid while the graph executes the passes
	// that use it (and after, for registered and extracted textures).
	FRHITexture* GetRHI() const;
	bool IsExternal() const { return bExternal; }

private:
	friend class FRDGBuilder;
	FRDGTexture(const char* InName, const FRDGTextureDesc& InDesc) : Name(InName), Desc(InDesc) {}
	TRefCountPtr<IPooledRenderTarget> PooledTexture;
	bool bExternal = false;
	int32 FirstPass = -1; // first pass that uses it, -1 when none
};
using FRDGTextureRef = FRDGTexture*;

struct FRDGTextureSRVDesc
{
	FRDGTexture* Texture = nullptr;
	static FRDGTextureSRVDesc Create(FRDGTexture* Texture) { FRDGTextureSRVDesc D; D.Texture = Texture; return D; }
};

// Every mip, layer and slice of a texture, for sampling.
class FRDGTextureSRV
{
public:
	const FRDGTextureSRVDesc Desc;
	FRDGTexture* GetParent() const { return Desc.Texture; }

private:
	friend class FRDGBuilder;
	explicit FRDGTextureSRV(const FRDGTextureSRVDesc& InDesc) : Desc(InDesc) {}
};
using FRDGTextureSRVRef = FRDGTextureSRV*;

struct FRDGTextureUAVDesc
{
	FRDGTexture* Texture = nullptr;
	uint8 MipLevel = 0;
	FRDGTextureUAVDesc() = default;
	explicit FRDGTextureUAVDesc(FRDGTexture* InTexture, uint8 InMipLevel = 0) : Texture(InTexture), MipLevel(InMipLevel) {}
};

// One mip of a texture, every layer or slice, for unordered access in the
// texture's UAV format.
class FRDGTextureUAV
{
public:
	const FRDGTextureUAVDesc Desc;
	FRDGTexture* GetParent() const { return Desc.Texture; }

private:
	friend class FRDGBuilder;
	explicit FRDGTextureUAV(const FRDGTextureUAVDesc& InDesc) : Desc(InDesc) {}
};
using FRDGTextureUAVRef = FRDGTextureUAV*;

// A uniform buffer of one graph: a parameter structure allocated from the
// graph, bound by its structure's shader variable name. Its graph textures
// count as the passes' own.
class FRDGUniformBuffer
{
public:
	const FShaderParametersMetadata* GetLayout() const { return Layout; }
	const uint8* GetContents() const { return (const uint8*)Parameters; }

protected:
	FRDGUniformBuffer(const FShaderParametersMetadata* InLayout, const void* InParameters) : Layout(InLayout), Parameters(InParameters) {}

private:
	const FShaderParametersMetadata* Layout;
	const void* Parameters;
};

template <typename TParameterStruct>
class TRDGUniformBuffer : public FRDGUniformBuffer
{
public:
	const TParameterStruct* GetParameters() const { return (const TParameterStruct*)GetContents(); }
	const TParameterStruct* operator->() const { return GetParameters(); }

private:
	friend class FRDGBuilder;
	explicit TRDGUniformBuffer(const TParameterStruct* InParameters)
		: FRDGUniformBuffer(TParameterStruct::FTypeInfo::GetStructMetadata(), InParameters) {}
};
template <typename TParameterStruct>
using TRDGUniformBufferRef = TRDGUniformBuffer<TParameterStruct>*;
