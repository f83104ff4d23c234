/*
 * Turns template arguments into state settings through a static GetRHI on each class. Blend,
 * rasterizer and depth states are plain structs that need no device: they are built on the first
 * call, kept in function-local statics and returned by const reference for copying into a pipeline
 * initializer. The sampler differs, being a device object that is asked for on each call and
 * returned as a pointer.
 */
#pragma once
#include "RHIPipelineState.h"
#include "RHISamplerState.h"

// Pipeline states named by their settings, for graphics pipeline initializers:
//   GraphicsPSOInit.BlendState = TStaticBlendState<>::GetRHI();
// Each is one shared description per set of template arguments.

namespace StaticStateDetail
{
// Derives bEnable from the six blend settings alone. The mask plays no part, so CW_RGB with the
// default factors still counts as unblended, while BF_SourceAlpha with BF_InverseSourceAlpha turns
// blending on.
inline FBlendStateInitializerRHI::FRenderTarget MakeTarget(uint8 Mask, EBlendOperation ColorOp, EBlendFactor ColorSrc, EBlendFactor ColorDest,
                                                           EBlendOperation AlphaOp, EBlendFactor AlphaSrc, EBlendFactor AlphaDest)
{
	// The operations are tested as well as the factors: BO_Max with BF_One and BF_Zero yields the
	// larger of source and destination, not a plain copy.
	FBlendStateInitializerRHI::FRenderTarget T;
	// One times source plus zero times destination is no blending at all.
	T.bEnable = !(ColorOp == BO_Add && ColorSrc == BF_One && ColorDest == BF_Zero && AlphaOp == BO_Add && AlphaSrc == BF_One && AlphaDest == BF_Zero);
	T.ColorBlendOp = ColorOp;
	T.ColorSrcBlend = ColorSrc;
	T.ColorDestBlend = ColorDest;
	T.AlphaBlendOp = AlphaOp;
	T.AlphaSrcBlend = AlphaSrc;
	T.AlphaDestBlend = AlphaDest;
	T.ColorWriteMask = Mask;
	return T;
}
}

// Blending of the first four targets (the others are opaque and write RGBA).
template <EColorWriteMask RT0ColorWriteMask = CW_RGBA, EBlendOperation RT0ColorBlendOp = BO_Add, EBlendFactor RT0ColorSrcBlend = BF_One,
          EBlendFactor RT0ColorDestBlend = BF_Zero, EBlendOperation RT0AlphaBlendOp = BO_Add, EBlendFactor RT0AlphaSrcBlend = BF_One,
          EBlendFactor RT0AlphaDestBlend = BF_Zero,
          EColorWriteMask RT1ColorWriteMask = CW_RGBA, EBlendOperation RT1ColorBlendOp = BO_Add, EBlendFactor RT1ColorSrcBlend = BF_One,
          EBlendFactor RT1ColorDestBlend = BF_Zero, EBlendOperation RT1AlphaBlendOp = BO_Add, EBlendFactor RT1AlphaSrcBlend = BF_One,
          EBlendFactor RT1AlphaDestBlend = BF_Zero,
          EColorWriteMask RT2ColorWriteMask = CW_RGBA, EBlendOperation RT2ColorBlendOp = BO_Add, EBlendFactor RT2ColorSrcBlend = BF_One,
          EBlendFactor RT2ColorDestBlend = BF_Zero, EBlendOperation RT2AlphaBlendOp = BO_Add, EBlendFactor RT2AlphaSrcBlend = BF_One,
          EBlendFactor RT2AlphaDestBlend = BF_Zero,
          EColorWriteMask RT3ColorWriteMask = CW_RGBA, EBlendOperation RT3ColorBlendOp = BO_Add, EBlendFactor RT3ColorSrcBlend = BF_One,
          EBlendFactor RT3ColorDestBlend = BF_Zero, EBlendOperation RT3AlphaBlendOp = BO_Add, EBlendFactor RT3AlphaSrcBlend = BF_One,
          EBlendFactor RT3AlphaDestBlend = BF_Zero>
class TStaticBlendState
{
public:
	static const FBlendStateInitializerRHI& GetRHI()
	{
		// The lambda runs once, and C++ makes the initialization of a local static thread-safe.
		static const FBlendStateInitializerRHI State = []
		{
			using namespace StaticStateDetail;
			FBlendStateInitializerRHI S;
			// Indices 0 to 3 are written out, so MaxSimultaneousRenderTargets must be at least 4.
			S.RenderTargets[0] = MakeTarget(RT0ColorWriteMask, RT0ColorBlendOp, RT0ColorSrcBlend, RT0ColorDestBlend, RT0AlphaBlendOp, RT0AlphaSrcBlend, RT0AlphaDestBlend);
			S.RenderTargets[1] = MakeTarget(RT1ColorWriteMask, RT1ColorBlendOp, RT1ColorSrcBlend, RT1ColorDestBlend, RT1AlphaBlendOp, RT1AlphaSrcBlend, RT1AlphaDestBlend);
			S.RenderTargets[2] = MakeTarget(RT2ColorWriteMask, RT2ColorBlendOp, RT2ColorSrcBlend, RT2ColorDestBlend, RT2AlphaBlendOp, RT2AlphaSrcBlend, RT2AlphaDestBlend);
			S.RenderTargets[3] = MakeTarget(RT3ColorWriteMask, RT3ColorBlendOp, RT3ColorSrcBlend, RT3ColorDestBlend, RT3AlphaBlendOp, RT3AlphaSrcBlend, RT3AlphaDestBlend);
			return S;
		}();
		return State;
	}
};

// Opaque targets with a write mask each.
template <EColorWriteMask RT0 = CW_RGBA, EColorWriteMask RT1 = CW_RGBA, EColorWriteMask RT2 = CW_RGBA, EColorWriteMask RT3 = CW_RGBA,
          EColorWriteMask RT4 = CW_RGBA, EColorWriteMask RT5 = CW_RGBA, EColorWriteMask RT6 = CW_RGBA, EColorWriteMask RT7 = CW_RGBA>
class TStaticBlendStateWriteMask
{
public:
	// With default arguments this equals TStaticBlendState<>::GetRHI() in content but is a
	// separate object, so compare such states by value, not by address.
	static const FBlendStateInitializerRHI& GetRHI()
	{
		static const FBlendStateInitializerRHI State = []
		{
			FBlendStateInitializerRHI S;
			const EColorWriteMask Masks[] = {RT0, RT1, RT2, RT3, RT4, RT5, RT6, RT7};
			// Masks has eight entries, so MaxSimultaneousRenderTargets must not exceed 8. Only the
			// mask changes, and bEnable keeps its default of false: <CW_RGBA, CW_NONE> stops
			// writes to target 1 alone.
			for (int32 I = 0; I < MaxSimultaneousRenderTargets; ++I) S.RenderTargets[(size_t)I].ColorWriteMask = Masks[I];
			return S;
		}();
		return State;
	}
};

template <ERasterizerFillMode FillMode = FM_Solid, ERasterizerCullMode CullMode = CM_None>
class TStaticRasterizerState
{
public:
	static const FRasterizerStateInitializerRHI& GetRHI()
	{
		// Aggregate initialization fills the members in declaration order, so reordering the
		// struct means reordering these arguments.
		static const FRasterizerStateInitializerRHI State{FillMode, CullMode};
		return State;
	}
};

// The layer's pipelines have no depth target yet, so depth settings take
// effect only once a pass binds one.
template <bool bEnableDepthWrite = true, ECompareFunction DepthTest = CF_DepthNearOrEqual>
class TStaticDepthStencilState
{
public:
	static const FDepthStencilStateInitializerRHI& GetRHI()
	{
		// The template defaults differ from the struct's own: <> gives depth writes on with
		// CF_GreaterEqual, so 0.7 passes over a stored 0.5 and 0.3 fails. <false, CF_Always>
		// matches a default-constructed struct.
		static const FDepthStencilStateInitializerRHI State{bEnableDepthWrite, DepthTest};
		return State;
	}
};

// The sampler of that description on FVulkanDevice::GetCurrent(); null without a device.
RENDERCORE_API FRHISamplerState* GetSamplerStateForCurrentDevice(const FSamplerStateInitializerRHI& Initializer);

// A sampler of the current device.
template <ESamplerFilter Filter = SF_Point, ESamplerAddressMode AddressU = AM_Clamp, ESamplerAddressMode AddressV = AM_Clamp,
          ESamplerAddressMode AddressW = AM_Clamp>
class TStaticSamplerState
{
public:
	// Not kept in a static, since a saved pointer would still name the old device's sampler after
	// the current device changed. Callers must handle null.
	static FRHISamplerState* GetRHI() { return GetSamplerStateForCurrentDevice(FSamplerStateInitializerRHI(Filter, AddressU, AddressV, AddressW)); }
};

