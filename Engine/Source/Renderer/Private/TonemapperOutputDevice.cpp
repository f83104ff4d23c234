#include "TonemapperOutputDevice.h"
#include "HAL/IConsoleManager.h"
#include "SceneViewFamily.h"

namespace
{
TAutoConsoleVariable<float> CVarTonemapperGamma(TEXT("r.TonemapperGamma"), 0.0f,
	TEXT("Gamma of output device 2 (explicit gamma mapping); 0 uses 2.2."));
TAutoConsoleVariable<float> CVarDisplayMaxLuminance(TEXT("r.HDR.Display.MaxLuminance"), 0.0f,
	TEXT("Peak luminance of HDR output devices in nits; 0 uses the device's nominal peak."));
}

float GetOutputDeviceMaxLuminance(EDisplayOutputFormat Device)
{
	switch (Device)
	{
	case EDisplayOutputFormat::HDR_ACES_1000nit_ST2084:
	case EDisplayOutputFormat::HDR_ACES_1000nit_ScRGB: return 1000.0f;
	case EDisplayOutputFormat::HDR_ACES_2000nit_ST2084:
	case EDisplayOutputFormat::HDR_ACES_2000nit_ScRGB: return 2000.0f;
	default: return 100.0f;
	}
}

FTonemapperOutputDeviceParameters GetTonemapperOutputDeviceParameters(const FSceneViewFamily& Family)
{
	const EDisplayOutputFormat Device = Family.GetOutputDevice();
	float Gamma = CVarTonemapperGamma.GetValueOnRenderThread();
	if (Gamma <= 0.0f) Gamma = 2.2f;
	FTonemapperOutputDeviceParameters P;
	P.InverseGamma = FVector3f(Gamma, 1.0f / Gamma, 1.0f);
	P.OutputDevice = (uint32)Device;
	const bool bHDR = Device >= EDisplayOutputFormat::HDR_ACES_1000nit_ST2084 && Device <= EDisplayOutputFormat::HDR_ACES_2000nit_ScRGB;
	P.OutputGamut = (uint32)(bHDR ? EDisplayColorGamut::Rec2020_D65 : EDisplayColorGamut::sRGB_D65);
	const float MaxLuminance = CVarDisplayMaxLuminance.GetValueOnRenderThread();
	P.OutputMaxLuminance = bHDR && MaxLuminance > 0.0f ? MaxLuminance : GetOutputDeviceMaxLuminance(Device);
	return P;
}
