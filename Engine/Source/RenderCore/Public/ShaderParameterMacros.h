#pragma once
#include "ShaderParameterMetadata.h"
#include "RHIUniformBuffer.h"
#include "Math/IntPoint.h"
#include "Math/IntRect.h"
#include "Math/IntVector.h"
#include "Math/LinearColor.h"
#include "Math/Matrix.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include <cstddef>
#include <type_traits>

// Shader parameter structures:
//
//   BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
//       SHADER_PARAMETER(float, Scale)
//       SHADER_PARAMETER_ARRAY(FVector4f, Colors, [8])
//       SHADER_PARAMETER_STRUCT_INCLUDE(FOtherParameters, Other)
//       SHADER_PARAMETER_RDG_TEXTURE(Texture2D, Input)
//       SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, Output)
//       SHADER_PARAMETER_SAMPLER(SamplerState, InputSampler)
//       RENDER_TARGET_BINDING_SLOTS()
//   END_SHADER_PARAMETER_STRUCT()
//
// declares a plain C++ structure and, on first use, its FShaderParametersMetadata.
// The C++ layout is only storage: values are bound to a compiled shader by
// member name and written at the offsets its reflection gives.
//
// Each member macro completes the "typedef" that the previous one left open,
// naming the previous member's tag type; that chain lets the members be listed
// in declaration order without a code generator.

class FRHITexture;
class FRHISamplerState;
class FRDGTexture;
class FRDGTextureSRV;
class FRDGTextureUAV;
template <typename T> class TRDGUniformBuffer;

// What a C++ type is as a shader constant.
template <typename T> struct TShaderParameterTypeInfo;

#define BF_SHADER_CONSTANT_TYPE(CppType, Base, Rows, Columns) \
	template <> struct TShaderParameterTypeInfo<CppType> \
	{ \
		static constexpr EUniformBufferBaseType BaseType = Base; \
		static constexpr uint32 NumRows = Rows; \
		static constexpr uint32 NumColumns = Columns; \
		static const FShaderParametersMetadata* GetStructMetadata() { return nullptr; } \
	};
BF_SHADER_CONSTANT_TYPE(bool, UBMT_BOOL, 1, 1)
BF_SHADER_CONSTANT_TYPE(int32, UBMT_INT32, 1, 1)
BF_SHADER_CONSTANT_TYPE(uint32, UBMT_UINT32, 1, 1)
BF_SHADER_CONSTANT_TYPE(float, UBMT_FLOAT32, 1, 1)
BF_SHADER_CONSTANT_TYPE(FVector2f, UBMT_FLOAT32, 2, 1)
BF_SHADER_CONSTANT_TYPE(FVector3f, UBMT_FLOAT32, 3, 1)
BF_SHADER_CONSTANT_TYPE(FVector4f, UBMT_FLOAT32, 4, 1)
BF_SHADER_CONSTANT_TYPE(FLinearColor, UBMT_FLOAT32, 4, 1)
BF_SHADER_CONSTANT_TYPE(FIntPoint, UBMT_INT32, 2, 1)
BF_SHADER_CONSTANT_TYPE(FIntVector, UBMT_INT32, 3, 1)
BF_SHADER_CONSTANT_TYPE(FIntRect, UBMT_INT32, 4, 1)
BF_SHADER_CONSTANT_TYPE(FMatrix44f, UBMT_FLOAT32, 4, 4)
#undef BF_SHADER_CONSTANT_TYPE

// A colour target of a raster pass.
class FRenderTargetBinding
{
public:
	FRenderTargetBinding() = default;
	FRenderTargetBinding(FRDGTexture* InTexture, ERenderTargetLoadAction InLoadAction, uint8 InMipIndex = 0, int16 InArraySlice = -1)
		: Texture(InTexture), LoadAction(InLoadAction), MipIndex(InMipIndex), ArraySlice(InArraySlice) {}

	FRDGTexture* GetTexture() const { return Texture; }
	ERenderTargetLoadAction GetLoadAction() const { return LoadAction; }
	uint8 GetMipIndex() const { return MipIndex; }
	// -1: every layer of an array, every slice of a volume (layered rendering).
	int16 GetArraySlice() const { return ArraySlice; }
	void SetTexture(FRDGTexture* InTexture) { Texture = InTexture; }
	void SetLoadAction(ERenderTargetLoadAction InLoadAction) { LoadAction = InLoadAction; }
	explicit operator bool() const { return Texture != nullptr; }

private:
	FRDGTexture* Texture = nullptr;
	ERenderTargetLoadAction LoadAction = ERenderTargetLoadAction::ENoAction;
	uint8 MipIndex = 0;
	int16 ArraySlice = -1;
};

// The colour targets of a raster pass, filled from slot 0 without gaps.
// There is no depth-stencil target: the layer's pipelines have no depth.
struct FRenderTargetBindingSlots
{
	FRenderTargetBinding Output[MaxSimultaneousRenderTargets];
	// Views rendered at once; only one is (a larger count is logged). Layered
	// rendering into arrays and volumes goes through ArraySlice -1 instead.
	uint8 MultiViewCount = 0;

	FRenderTargetBinding& operator[](int32 Index) { return Output[Index]; }
	const FRenderTargetBinding& operator[](int32 Index) const { return Output[Index]; }
	int32 GetNumColorTargets() const
	{
		int32 N = 0;
		while (N < MaxSimultaneousRenderTargets && Output[N].GetTexture()) ++N;
		return N;
	}
};

namespace ShaderParameterDetail
{
template <typename T> struct TArrayCount { static constexpr uint32 Value = 0; };
template <typename T, size_t N> struct TArrayCount<T[N]> { static constexpr uint32 Value = (uint32)N; };
}

#define INTERNAL_BEGIN_SHADER_PARAMETER_STRUCT(StructTypeName, PrefixKeywords) \
	struct PrefixKeywords alignas(16) StructTypeName \
	{ \
	public: \
		struct FTypeInfo \
		{ \
			static const FShaderParametersMetadata* GetStructMetadata() { return StructTypeName::StaticStructMetadata(); } \
		}; \
	private: \
		using zzThisStruct = StructTypeName; \
		static constexpr const char* zzStructName = #StructTypeName; \
		struct zzFirstMemberId {}; \
		static void zzAppendMembersBefore(zzFirstMemberId, TArray<FShaderParametersMetadata::FMember>&) {} \
		typedef zzFirstMemberId

#define INTERNAL_SHADER_PARAMETER_MEMBER(MemberType, MemberName, ArrayDecl, BaseTypeValue, Rows, Columns, ShaderTypeText, StructMetadata, DefaultValue) \
		zzMemberId##MemberName; \
	public: \
		MemberType MemberName ArrayDecl = DefaultValue; \
	private: \
		struct zzNextMemberId##MemberName {}; \
		static void zzAppendMembersBefore(zzNextMemberId##MemberName, TArray<FShaderParametersMetadata::FMember>& Out) \
		{ \
			zzAppendMembersBefore(zzMemberId##MemberName{}, Out); \
			Out.Add(FShaderParametersMetadata::FMember(#MemberName, ShaderTypeText, (uint32)offsetof(zzThisStruct, MemberName), \
				BaseTypeValue, Rows, Columns, ShaderParameterDetail::TArrayCount<decltype(zzThisStruct::MemberName)>::Value, \
				(uint32)sizeof(MemberType), StructMetadata)); \
		} \
		typedef zzNextMemberId##MemberName

#define INTERNAL_END_SHADER_PARAMETER_STRUCT_MEMBERS() \
		zzLastMemberId; \
		static TArray<FShaderParametersMetadata::FMember> zzGetMembers() \
		{ \
			TArray<FShaderParametersMetadata::FMember> Out; \
			zzAppendMembersBefore(zzLastMemberId{}, Out); \
			return Out; \
		}

#define BEGIN_SHADER_PARAMETER_STRUCT(StructTypeName, PrefixKeywords) INTERNAL_BEGIN_SHADER_PARAMETER_STRUCT(StructTypeName, PrefixKeywords)

#define END_SHADER_PARAMETER_STRUCT() \
		INTERNAL_END_SHADER_PARAMETER_STRUCT_MEMBERS() \
	public: \
		static const FShaderParametersMetadata* StaticStructMetadata() \
		{ \
			static const FShaderParametersMetadata Metadata(FShaderParametersMetadata::EUseCase::ShaderParameterStruct, zzStructName, "", \
				(uint32)sizeof(zzThisStruct), zzGetMembers()); \
			return &Metadata; \
		} \
	};

// A structure that shaders know as a global uniform buffer; its metadata and
// shader variable name come from IMPLEMENT_GLOBAL_SHADER_PARAMETER_STRUCT.
#define BEGIN_GLOBAL_SHADER_PARAMETER_STRUCT(StructTypeName, PrefixKeywords) INTERNAL_BEGIN_SHADER_PARAMETER_STRUCT(StructTypeName, PrefixKeywords)
#define BEGIN_UNIFORM_BUFFER_STRUCT(StructTypeName, PrefixKeywords) BEGIN_GLOBAL_SHADER_PARAMETER_STRUCT(StructTypeName, PrefixKeywords)

#define END_GLOBAL_SHADER_PARAMETER_STRUCT() \
		INTERNAL_END_SHADER_PARAMETER_STRUCT_MEMBERS() \
	public: \
		static const FShaderParametersMetadata* StaticStructMetadata(); \
	};
#define END_UNIFORM_BUFFER_STRUCT() END_GLOBAL_SHADER_PARAMETER_STRUCT()

#define IMPLEMENT_GLOBAL_SHADER_PARAMETER_STRUCT(StructTypeName, ShaderVariableName) \
	const FShaderParametersMetadata* StructTypeName::StaticStructMetadata() \
	{ \
		static const FShaderParametersMetadata Metadata(FShaderParametersMetadata::EUseCase::UniformBuffer, zzStructName, ShaderVariableName, \
			(uint32)sizeof(StructTypeName), zzGetMembers()); \
		return &Metadata; \
	} \
	static FGlobalUniformBufferRegistration zzGlobalUniformBufferRegistration##StructTypeName(&StructTypeName::StaticStructMetadata);
#define IMPLEMENT_UNIFORM_BUFFER_STRUCT(StructTypeName, ShaderVariableName) IMPLEMENT_GLOBAL_SHADER_PARAMETER_STRUCT(StructTypeName, ShaderVariableName)

// Constants.
#define SHADER_PARAMETER(MemberType, MemberName) \
	INTERNAL_SHADER_PARAMETER_MEMBER(MemberType, MemberName, , TShaderParameterTypeInfo<MemberType>::BaseType, \
		TShaderParameterTypeInfo<MemberType>::NumRows, TShaderParameterTypeInfo<MemberType>::NumColumns, "", nullptr, {})
#define SHADER_PARAMETER_ARRAY(MemberType, MemberName, ArrayDecl) \
	INTERNAL_SHADER_PARAMETER_MEMBER(MemberType, MemberName, ArrayDecl, TShaderParameterTypeInfo<MemberType>::BaseType, \
		TShaderParameterTypeInfo<MemberType>::NumRows, TShaderParameterTypeInfo<MemberType>::NumColumns, "", nullptr, {})
#define SHADER_PARAMETER_SCALAR_ARRAY(MemberType, MemberName, ArrayDecl) SHADER_PARAMETER_ARRAY(MemberType, MemberName, ArrayDecl)

// Structures: included ones are flattened into this one; nested ones prefix
// their members' shader names with "MemberName_".
#define SHADER_PARAMETER_STRUCT_INCLUDE(StructType, MemberName) \
	INTERNAL_SHADER_PARAMETER_MEMBER(StructType, MemberName, , UBMT_INCLUDED_STRUCT, 1, 1, "", StructType::FTypeInfo::GetStructMetadata(), {})
#define SHADER_PARAMETER_STRUCT(StructType, MemberName) \
	INTERNAL_SHADER_PARAMETER_MEMBER(StructType, MemberName, , UBMT_NESTED_STRUCT, 1, 1, "", StructType::FTypeInfo::GetStructMetadata(), {})

// Uniform buffers of global uniform buffer structures, bound by the shader
// variable name of their structure.
#define SHADER_PARAMETER_STRUCT_REF(StructType, MemberName) \
	INTERNAL_SHADER_PARAMETER_MEMBER(TUniformBufferRef<StructType>, MemberName, , UBMT_REFERENCED_STRUCT, 1, 1, "", \
		StructType::FTypeInfo::GetStructMetadata(), {})
#define SHADER_PARAMETER_RDG_UNIFORM_BUFFER(StructType, MemberName) \
	INTERNAL_SHADER_PARAMETER_MEMBER(TRDGUniformBuffer<StructType>*, MemberName, , UBMT_RDG_UNIFORM_BUFFER, 1, 1, "", \
		StructType::FTypeInfo::GetStructMetadata(), nullptr)

// Resources.
#define SHADER_PARAMETER_TEXTURE(ShaderType, MemberName) \
	INTERNAL_SHADER_PARAMETER_MEMBER(FRHITexture*, MemberName, , UBMT_TEXTURE, 1, 1, #ShaderType, nullptr, nullptr)
#define SHADER_PARAMETER_SAMPLER(ShaderType, MemberName) \
	INTERNAL_SHADER_PARAMETER_MEMBER(FRHISamplerState*, MemberName, , UBMT_SAMPLER, 1, 1, #ShaderType, nullptr, nullptr)
#define SHADER_PARAMETER_RDG_TEXTURE(ShaderType, MemberName) \
	INTERNAL_SHADER_PARAMETER_MEMBER(FRDGTexture*, MemberName, , UBMT_RDG_TEXTURE, 1, 1, #ShaderType, nullptr, nullptr)
#define SHADER_PARAMETER_RDG_TEXTURE_SRV(ShaderType, MemberName) \
	INTERNAL_SHADER_PARAMETER_MEMBER(FRDGTextureSRV*, MemberName, , UBMT_RDG_TEXTURE_SRV, 1, 1, #ShaderType, nullptr, nullptr)
#define SHADER_PARAMETER_RDG_TEXTURE_UAV(ShaderType, MemberName) \
	INTERNAL_SHADER_PARAMETER_MEMBER(FRDGTextureUAV*, MemberName, , UBMT_RDG_TEXTURE_UAV, 1, 1, #ShaderType, nullptr, nullptr)

#define RENDER_TARGET_BINDING_SLOTS() \
	INTERNAL_SHADER_PARAMETER_MEMBER(FRenderTargetBindingSlots, RenderTargets, , UBMT_RENDER_TARGET_BINDING_SLOTS, 1, 1, "", nullptr, {})
