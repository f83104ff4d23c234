/*
 * Registers the post-process settings and their enums for reflection, and blends one settings
 * object into another. One member list is expanded with different macros, so a setting added to it
 * gets its flag, property and blending together.
 */
#include "PostProcessSettings.h"
#include <algorithm>

IMPLEMENT_UENUM(ETemperatureMethod, "/Script/Engine", "TEMP_WhiteBalance", "TEMP_ColorTemperature")
IMPLEMENT_UENUM(ELocalExposureMethod, "/Script/Engine", "Bilateral", "Fusion")
IMPLEMENT_UENUM(EAutoExposureMethod, "/Script/Engine", "AEM_Histogram", "AEM_Basic", "AEM_Manual")

IMPLEMENT_USTRUCT(FPostProcessSettings, "/Script/Engine")
{
#define BF_PP_REGISTER_FLAG(Type, Name, Default) BF_PROPERTY(bOverride_##Name, CPF_Edit | CPF_BlueprintVisible);
	BF_POST_PROCESS_SETTINGS_MEMBERS(BF_PP_REGISTER_FLAG)
#undef BF_PP_REGISTER_FLAG
#define BF_PP_REGISTER_MEMBER(Type, Name, Default) BF_PROPERTY(Name, CPF_Edit | CPF_BlueprintVisible | CPF_Interp);
	BF_POST_PROCESS_SETTINGS_MEMBERS(BF_PP_REGISTER_MEMBER)
#undef BF_PP_REGISTER_MEMBER
}

namespace
{
// A weight of 0.25 moves 2 towards 4 as far as 2.5.
void BlendValue(float& Dest, float Source, float Weight) { Dest += (Source - Dest) * Weight; }
void BlendValue(FVector4& Dest, const FVector4& Source, float Weight) { Dest = Dest + (Source - Dest) * (double)Weight; }
void BlendValue(FLinearColor& Dest, const FLinearColor& Source, float Weight) { Dest = Dest + (Source - Dest) * Weight; }
template <typename E>
std::enable_if_t<std::is_enum_v<E>> BlendValue(E& Dest, E Source, float Weight)
{
	// Enums can't be interpolated, so they switch: 0.5 keeps Dest, 0.51 takes Source.
	if (Weight > 0.5f) Dest = Source;
}
}

void FPostProcessSettings::BlendOverridden(const FPostProcessSettings& Source, float Weight)
{
	Weight = std::clamp(Weight, 0.0f, 1.0f);
	if (Weight <= 0.0f) return;
// Only settings flagged in Source are blended; this object's own flags stay unchanged.
#define BF_PP_BLEND(Type, Name, Default) if (Source.bOverride_##Name) BlendValue(Name, Source.Name, Weight);
	BF_POST_PROCESS_SETTINGS_MEMBERS(BF_PP_BLEND)
#undef BF_PP_BLEND
}

void FPostProcessSettings::SetAllOverrides(bool bValue)
{
#define BF_PP_SET_FLAG(Type, Name, Default) bOverride_##Name = bValue;
	BF_POST_PROCESS_SETTINGS_MEMBERS(BF_PP_SET_FLAG)
#undef BF_PP_SET_FLAG
}
