#pragma once
#include "CoreMinimal.h"
#include "UObject/Reflection.h"
#include "UObject/BaseStructures.h"
#include "Math/LinearColor.h"
#include "Math/Vector4.h"

// How WhiteTemp is read: a white balance that neutralises light of that
// temperature, or the temperature of a light tinting the picture.
enum ETemperatureMethod : uint8
{
	TEMP_WhiteBalance = 0,
	TEMP_ColorTemperature = 1,
};
DECLARE_UENUM(ETemperatureMethod)

enum class ELocalExposureMethod : uint8
{
	Bilateral = 0,
	Fusion = 1,
};
DECLARE_UENUM(ELocalExposureMethod)

enum EAutoExposureMethod : uint8
{
	AEM_Histogram = 0,
	AEM_Basic = 1,
	AEM_Manual = 2,
};
DECLARE_UENUM(EAutoExposureMethod)

// Every blended member: type, name, default. Each has an override flag
// bOverride_<Name>: a volume changes only the members it overrides.
#define BF_POST_PROCESS_SETTINGS_MEMBERS(X) \
	X(ETemperatureMethod, TemperatureType, TEMP_WhiteBalance) \
	X(float, WhiteTemp, 6500.0f) \
	X(float, WhiteTint, 0.0f) \
	X(FVector4, ColorSaturation, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorContrast, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorGamma, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorGain, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorOffset, FVector4(0.0, 0.0, 0.0, 0.0)) \
	X(FVector4, ColorSaturationShadows, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorContrastShadows, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorGammaShadows, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorGainShadows, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorOffsetShadows, FVector4(0.0, 0.0, 0.0, 0.0)) \
	X(FVector4, ColorSaturationMidtones, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorContrastMidtones, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorGammaMidtones, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorGainMidtones, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorOffsetMidtones, FVector4(0.0, 0.0, 0.0, 0.0)) \
	X(FVector4, ColorSaturationHighlights, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorContrastHighlights, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorGammaHighlights, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorGainHighlights, FVector4(1.0, 1.0, 1.0, 1.0)) \
	X(FVector4, ColorOffsetHighlights, FVector4(0.0, 0.0, 0.0, 0.0)) \
	X(float, ColorCorrectionShadowsMax, 0.09f) \
	X(float, ColorCorrectionHighlightsMin, 0.5f) \
	X(float, ColorCorrectionHighlightsMax, 1.0f) \
	X(float, BlueCorrection, 0.6f) \
	X(float, ExpandGamut, 1.0f) \
	X(float, ToneCurveAmount, 1.0f) \
	X(float, FilmSlope, 0.88f) \
	X(float, FilmToe, 0.55f) \
	X(float, FilmShoulder, 0.26f) \
	X(float, FilmBlackClip, 0.0f) \
	X(float, FilmWhiteClip, 0.04f) \
	X(FLinearColor, SceneColorTint, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f)) \
	X(float, Sharpen, 0.0f) \
	X(float, FilmGrainIntensity, 0.0f) \
	X(float, SceneFringeIntensity, 0.0f) \
	X(float, VignetteIntensity, 0.0f) \
	X(ELocalExposureMethod, LocalExposureMethod, ELocalExposureMethod::Bilateral) \
	X(float, LocalExposureHighlightContrastScale, 1.0f) \
	X(float, LocalExposureShadowContrastScale, 1.0f) \
	X(float, LocalExposureDetailStrength, 1.0f) \
	X(float, LocalExposureBlurredLuminanceBlend, 0.6f) \
	X(float, BloomIntensity, 0.675f) \
	X(float, BloomThreshold, -1.0f) \
	X(EAutoExposureMethod, AutoExposureMethod, AEM_Histogram) \
	X(float, AutoExposureBias, 0.0f) \
	X(float, AutoExposureMinBrightness, 0.03f) \
	X(float, AutoExposureMaxBrightness, 8.0f) \
	X(float, AutoExposureSpeedUp, 3.0f) \
	X(float, AutoExposureSpeedDown, 1.0f)

// The look of a view: colour grading, white balance, the film curve, bloom,
// exposure and the lens effects the tone mapper reads. Post-process volumes
// carry one each; the renderer blends them into every view's final settings.
USTRUCT()
struct FPostProcessSettings
{
	DECLARE_USTRUCT_ROOT(FPostProcessSettings)

#define BF_PP_OVERRIDE_FLAG(Type, Name, Default) bool bOverride_##Name = false;
	BF_POST_PROCESS_SETTINGS_MEMBERS(BF_PP_OVERRIDE_FLAG)
#undef BF_PP_OVERRIDE_FLAG

#define BF_PP_MEMBER(Type, Name, Default) Type Name = Default;
	BF_POST_PROCESS_SETTINGS_MEMBERS(BF_PP_MEMBER)
#undef BF_PP_MEMBER

	// Moves every member that Source overrides towards Source's value by
	// Weight in [0, 1]: numbers and colours interpolate, choices switch once
	// Weight passes one half.
	void BlendOverridden(const FPostProcessSettings& Source, float Weight);
	// Sets every override flag (a volume that replaces everything).
	void SetAllOverrides(bool bValue);
};
