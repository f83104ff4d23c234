#pragma once
#include "ACESTonemapParameters.h"
#include "ColorManagement/WorkingColorSpace.h"
#include "PostProcess/CombineLUTInputs.h"
#include "RenderGraphResources.h"
#include "TonemapperOutputDevice.h"

class FRDGBuilder;
class FViewInfo;

// The renderer's colour-grading LUT shader inputs.
BEGIN_SHADER_PARAMETER_STRUCT(FCombineLUTParameters, )
	SHADER_PARAMETER_STRUCT_REF(FWorkingColorSpaceShaderParameters, WorkingColorSpace)
	SHADER_PARAMETER_STRUCT_INCLUDE(FACESTonemapShaderParameters, ACESTonemapParameters)
	SHADER_PARAMETER(float, LUTSize)
	SHADER_PARAMETER(FVector4f, OverlayColor)
	SHADER_PARAMETER(FVector3f, ColorScale)
	SHADER_PARAMETER(FVector4f, ColorSaturation)
	SHADER_PARAMETER(FVector4f, ColorContrast)
	SHADER_PARAMETER(FVector4f, ColorGamma)
	SHADER_PARAMETER(FVector4f, ColorGain)
	SHADER_PARAMETER(FVector4f, ColorOffset)
	SHADER_PARAMETER(FVector4f, ColorSaturationShadows)
	SHADER_PARAMETER(FVector4f, ColorContrastShadows)
	SHADER_PARAMETER(FVector4f, ColorGammaShadows)
	SHADER_PARAMETER(FVector4f, ColorGainShadows)
	SHADER_PARAMETER(FVector4f, ColorOffsetShadows)
	SHADER_PARAMETER(FVector4f, ColorSaturationMidtones)
	SHADER_PARAMETER(FVector4f, ColorContrastMidtones)
	SHADER_PARAMETER(FVector4f, ColorGammaMidtones)
	SHADER_PARAMETER(FVector4f, ColorGainMidtones)
	SHADER_PARAMETER(FVector4f, ColorOffsetMidtones)
	SHADER_PARAMETER(FVector4f, ColorSaturationHighlights)
	SHADER_PARAMETER(FVector4f, ColorContrastHighlights)
	SHADER_PARAMETER(FVector4f, ColorGammaHighlights)
	SHADER_PARAMETER(FVector4f, ColorGainHighlights)
	SHADER_PARAMETER(FVector4f, ColorOffsetHighlights)
	SHADER_PARAMETER(float, ColorCorrectionShadowsMax)
	SHADER_PARAMETER(float, ColorCorrectionHighlightsMin)
	SHADER_PARAMETER(float, ColorCorrectionHighlightsMax)
	SHADER_PARAMETER(float, WhiteTemp)
	SHADER_PARAMETER(float, WhiteTint)
	SHADER_PARAMETER(float, BlueCorrection)
	SHADER_PARAMETER(float, ExpandGamut)
	SHADER_PARAMETER(float, ToneCurveAmount)
	SHADER_PARAMETER(float, FilmSlope)
	SHADER_PARAMETER(float, FilmToe)
	SHADER_PARAMETER(float, FilmShoulder)
	SHADER_PARAMETER(float, FilmBlackClip)
	SHADER_PARAMETER(float, FilmWhiteClip)
	SHADER_PARAMETER(uint32, bIsTemperatureWhiteBalance)
	SHADER_PARAMETER(FVector3f, MappingPolynomial)
	SHADER_PARAMETER_STRUCT_INCLUDE(FTonemapperOutputDeviceParameters, OutputDevice)
END_SHADER_PARAMETER_STRUCT()

// The colour matrices of the renderer's own LUT, for AP1 column vectors.
BEGIN_SHADER_PARAMETER_STRUCT(FCombineLUTMatrices, )
	SHADER_PARAMETER(FMatrix44f, BlueCorrectAP1)
	SHADER_PARAMETER(FMatrix44f, BlueCorrectInverseAP1)
	SHADER_PARAMETER(FMatrix44f, ExpandGamutAP1)
	SHADER_PARAMETER(FMatrix44f, AP1ToOutputGamut)
	SHADER_PARAMETER(FMatrix44f, OutputGamutToSRGB)
END_SHADER_PARAMETER_STRUCT()
FCombineLUTMatrices GetCombineLUTMatrices(EDisplayColorGamut OutputGamut);

// The LUT's form, from "r.LUT.Size", "r.LUT.Volume" and the view's compute choice.
struct FCombineLUTForm
{
	int32 Size = 32;
	bool bVolume = true;
	bool bCompute = true;
};
FCombineLUTForm GetCombineLUTForm(const FViewInfo& View);
// (a, b, c) of y = a t^2 + b t + c through "r.Color.Min" at 0, "r.Color.Mid" at 1/2, "r.Color.Max" at 1, each clamped to [-10, 10].
FVector3f GetMappingPolynomial();
// The inputs of a view's LUT, for its final settings and output device.
FCombineLUTInputs GetCombineLUTInputs(const FViewInfo& View, const FCombineLUTForm& Form, bool bFromExtension);
void FillCombineLUTParameters(const FCombineLUTInputs& Inputs, FCombineLUTParameters& Out);

// The LUT texture of a form: a volume L x L x L or a 2D (L*L) x L texture,
// for unordered access (compute) or as a render target.
FRDGTextureDesc GetCombineLUTTextureDesc(const FCombineLUTForm& Form);
// The renderer's own LUT pass: writes the whole LUT into Texture.
void AddCombineLUTPass(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FCombineLUTInputs& Inputs, FRDGTextureRef Texture);

// How the LUT stage of the last view went: built by the renderer, by the
// one extension callback, or kept from an earlier frame.
enum class ELUTSource : uint8 { Own, Extension, Kept };
// The LUT stage of a view: subscribes the family's extensions, then keeps
// the view's LUT or rebuilds it (own pass or the one callback) under the
// rebuild rule. Returns the LUT texture for the tone mapper.
FRDGTextureRef AddColorGradingLUTStage(FRDGBuilder& GraphBuilder, const FViewInfo& View, ELUTSource& OutSource);
