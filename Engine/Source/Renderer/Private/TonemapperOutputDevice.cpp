/*
 * Turns the output device of a view family and the console variables into the parameters of the
 * tonemapper. Console values that are out of range or unset fall back to defaults that depend on
 * the device.
 */
#include "TonemapperOutputDevice.h"
#include "HAL/IConsoleManager.h"
#include "SceneViewFamily.h"

namespace
{
TAutoConsoleVariable<float> CVarTonemapperGamma(TEXT("r.TonemapperGamma"), 0.0f,
	TEXT("Gamma of output device 2 (explicit gamma mapping); 0 uses 2.2."));
TAutoConsoleVariable<float> CVarDisplayMaxLuminance(TEXT("r.HDR.Display.MaxLuminance"), 0.0f,
	TEXT("Peak luminance of HDR output devices in nits; 0 uses the device's nominal peak."));
TAutoConsoleVariable<int32> CVarDisplayColorGamut(TEXT("r.HDR.Display.ColorGamut"), -1,
	TEXT("Colour gamut of the output: 0 sRGB, 1 DCI-P3 (D65), 2 Rec.2020, 3 ACES AP0, 4 ACEScg AP1; -1 uses the device's own (Rec.2020 for the ACES HDR devices, else sRGB)."));
}

float GetOutputDeviceMaxLuminance(EDisplayOutputFormat Device)
{
	switch (Device)
	{
	case EDisplayOutputFormat::HDR_ACES_1000nit_ST2084:
	case EDisplayOutputFormat::HDR_ACES_1000nit_ScRGB: return 1000.0f;
	case EDisplayOutputFormat::HDR_ACES_2000nit_ST2084:
	case EDisplayOutputFormat::HDR_ACES_2000nit_ScRGB: return 2000.0f;
	// All other devices, SDR ones included, count as 100 nits.
	default: return 100.0f;
	}
}

FTonemapperOutputDeviceParameters GetTonemapperOutputDeviceParameters(const FSceneViewFamily& Family)
{
	const EDisplayOutputFormat Device = Family.GetOutputDevice();
	float Gamma = CVarTonemapperGamma.GetValueOnRenderThread();
	if (Gamma <= 0.0f) Gamma = 2.2f;
	FTonemapperOutputDeviceParameters P;
	// Holds the gamma and its inverse: the default 2.2 gives (2.2, 0.4545, 1).
	P.InverseGamma = FVector3f(Gamma, 1.0f / Gamma, 1.0f);
	P.OutputDevice = (uint32)Device;
	// The range test relies on the four HDR ACES formats lying together in the enum, with these
	// two at its ends.
	const bool bHDR = Device >= EDisplayOutputFormat::HDR_ACES_1000nit_ST2084 && Device <= EDisplayOutputFormat::HDR_ACES_2000nit_ScRGB;
	const int32 Gamut = CVarDisplayColorGamut.GetValueOnRenderThread();
	// A value outside the enum, such as -1 or 5, selects the device's own gamut.
	P.OutputGamut = Gamut >= 0 && Gamut <= (int32)EDisplayColorGamut::ACEScg_D60 ? (uint32)Gamut
		: (uint32)(bHDR ? EDisplayColorGamut::Rec2020_D65 : EDisplayColorGamut::sRGB_D65);
	const float MaxLuminance = CVarDisplayMaxLuminance.GetValueOnRenderThread();
	// The console peak applies to HDR devices only; an SDR device keeps its 100 nits whatever the
	// variable says.
	P.OutputMaxLuminance = bHDR && MaxLuminance > 0.0f ? MaxLuminance : GetOutputDeviceMaxLuminance(Device);
	return P;
}
