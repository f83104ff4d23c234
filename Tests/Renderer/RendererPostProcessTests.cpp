/*
 * Renders single frames through the renderer's post-processing on a Vulkan device and compares the
 * results with a double-precision CPU model of the same colour maths. A fixture test changes its
 * settings, output device or console variables, renders a frame, then takes the lookup table and
 * the inputs it was built from out of the view state. The CPU model is built from those recorded
 * inputs, so both sides work from the same numbers and a difference points to the maths. Two
 * extensions that forward to the renderer's own passes show which stage produced a result. The
 * tests outside the fixture check encodings, matrices and tone curves on the CPU alone.
 */
#include "ColorManagement/ColorGamuts.h"
#include "GlobalShader.h"
#include "HAL/IConsoleManager.h"
#include "PostProcess/PostProcessCombineLUTs.h"
#include "PostProcess/PostProcessTonemap.h"
#include "RenderGraphBuilder.h"
#include "SceneRenderer.h"
#include "SceneViewFamily.h"
#include "ShaderCompiler.h"
#include "TestTempDir.h"
#include "VulkanDevice.h"
#include "VulkanTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// The renderer's LUT for one coordinate, in double precision, for settings
// with neutral white balance, for every output device and gamut.
struct FReferenceLUT
{
	using FMatrix3 = ColorGamuts::FMatrix3;
	// A copy, so the model stays usable after the view state that supplied the inputs is gone.
	FCombineLUTInputs In;
	// All matrices work on linear colour. Blue and BlueInverse are already blended by the
	// requested amount, and ToGamut starts from AP1 because grading and tone mapping happen there.
	FMatrix3 ToAP1, Expand, Blue, BlueInverse, ToGamut, GamutToSRGB;
	FACESTonemapShaderParameters ACES;

	explicit FReferenceLUT(const FCombineLUTInputs& Inputs) : In(Inputs)
	{
		const FWorkingColorSpaceShaderParameters W = GetWorkingColorSpaceShaderParameters();
		for (int R = 0; R < 3; ++R)
			for (int C = 0; C < 3; ++C) ToAP1.M[R][C] = W.ToAP1.M[R][C];
		Expand = ColorGamuts::GetExpandGamutAP1();
		// The inverse is taken of the full-strength matrix, and both are then blended towards
		// identity by the same amount. At 0 both are identity, at 1 they are exact inverses, and
		// in between their product is not quite identity. Rows that sum to 1 still do so after the
		// blend, which is why greys do not move.
		const FMatrix3 BlueFull = ColorGamuts::GetBlueCorrectionAP1(), BlueFullInverse = BlueFull.Inverse();
		for (int R = 0; R < 3; ++R)
			for (int C = 0; C < 3; ++C)
			{
				const double I = R == C ? 1.0 : 0.0;
				Blue.M[R][C] = I + (BlueFull.M[R][C] - I) * In.BlueCorrection;
				BlueInverse.M[R][C] = I + (BlueFullInverse.M[R][C] - I) * In.BlueCorrection;
			}
		const ColorGamuts::FPrimaries& Gamut = ColorGamuts::GetPrimaries((EDisplayColorGamut)In.OutputGamut);
		ToGamut = ColorGamuts::RGBToRGB(ColorGamuts::AP1, Gamut);
		GamutToSRGB = ColorGamuts::RGBToRGB(Gamut, ColorGamuts::SRGB);
		// Filled for every device, but Evaluate reads it only for devices 3 to 6.
		ACES = GetACESTonemapParameters((EDisplayOutputFormat)In.OutputDevice);
	}
	// Smoothstep from 0 at E0 to 1 at E1, which must differ because their difference is the
	// divisor. Halfway between them T is 0.5 and the result is 0.25 * 2 = 0.5.
	static double Smooth(double E0, double E1, double X)
	{
		const double T = std::clamp((X - E0) / (E1 - E0), 0.0, 1.0);
		return T * T * (3 - 2 * T);
	}
	// ACES 1.3 reference gamut compression in ACEScg, blended by Amount.
	static void GamutCompress(double C[3], double Amount)
	{
		// One threshold and limit per channel. Distances below the threshold pass unchanged, and a
		// distance equal to the limit lands exactly on the gamut boundary.
		const double Threshold[3] = {0.815, 0.803, 0.880}, Limit[3] = {1.147, 1.264, 1.312}, Power = 1.2;
		const double Achromatic = std::max({C[0], C[1], C[2]});
		// The distance below divides by this value, so a colour whose largest component is 0 is
		// left as it is.
		if (Achromatic == 0.0) return;
		for (int I = 0; I < 3; ++I)
		{
			// Distance of the channel from the largest one, relative to its size: 0 for a grey, 1
			// when the channel is 0, above 1 when it is negative. With red at -0.147 and the
			// others at 1, red's distance is 1.147.
			double D = (Achromatic - C[I]) / std::abs(Achromatic);
			if (D >= Threshold[I])
			{
				// Scale is solved so that the curve gives 1 at the limit. For red, 0.332 / 1.0145
				// gives about 0.327; at a distance of 1.147 N is then about 1.014, and 0.815 +
				// 0.327 * 1.014 / 1.795 comes to 1.
				const double Scale = (Limit[I] - Threshold[I]) / std::pow(std::pow((1.0 - Threshold[I]) / (Limit[I] - Threshold[I]), -Power) - 1.0, 1.0 / Power);
				const double N = (D - Threshold[I]) / Scale;
				D = Threshold[I] + Scale * N / std::pow(1.0 + std::pow(N, Power), 1.0 / Power);
			}
			// Turns the distance back into a channel value and moves towards it by Amount.
			// Achromatic was copied before the loop, so overwriting one channel does not affect
			// the next. The largest channel has distance 0 and keeps its value.
			C[I] += (Achromatic - D * std::abs(Achromatic) - C[I]) * Amount;
		}
	}
	// Luminance weights of the AP1 primaries. They sum to 1, so a grey's luminance equals its
	// component value.
	static double Luma(const double C[3]) { return 0.2722287168 * C[0] + 0.6740817658 * C[1] + 0.0536895174 * C[2]; }
	// Applies the global grading combined with that of one region: 0 shadows, 1 midtones, 2
	// highlights. Grading holds saturation, contrast, gamma, gain and offset for the whole image
	// in entries 0 to 4, then the same five for each region, so the highlights' gain is entry 8 +
	// 2 * 5 = 18. Factors multiply, offsets add, and W acts on all three channels.
	void Correct(const double C[3], int Region, double Out[3]) const
	{
		const FVector4f* G = In.Grading;
		auto Mul4 = [](const FVector4f& A, const FVector4f& B) { return FVector4f(A.X * B.X, A.Y * B.Y, A.Z * B.Z, A.W * B.W); };
		const FVector4f Sat = Mul4(G[0], G[5 + Region * 5]), Con = Mul4(G[1], G[6 + Region * 5]), Gam = Mul4(G[2], G[7 + Region * 5]),
			Gain = Mul4(G[3], G[8 + Region * 5]), Off = G[4] + G[9 + Region * 5];
		const double Y = Luma(C);
		// Each pointer starts at X so that the loop can index X, Y and Z, which relies on the
		// components lying next to each other in memory.
		const float* S = &Sat.X; const float* K = &Con.X; const float* P = &Gam.X; const float* N = &Gain.X; const float* O = &Off.X;
		for (int I = 0; I < 3; ++I)
		{
			// Negative results are cut to 0 because the powers that follow would give NaN for
			// them.
			double V = std::max(0.0, Y + (C[I] - Y) * S[I] * Sat.W);
			// Contrast pivots on middle grey: 0.18 stays 0.18 for any exponent, while 0.36 with
			// contrast 2 becomes 4 * 0.18 = 0.72.
			V = std::pow(V / 0.18, K[I] * Con.W) * 0.18;
			V = std::pow(V, 1.0 / (P[I] * Gam.W));
			// The offset comes after the clamp and the powers, so the graded value can be negative
			// again here.
			Out[I] = V * N[I] * Gain.W + O[I] + Off.W;
		}
	}
	// Film curve for one channel: a logistic function of log10 exposure with separate steepness
	// below and above its midpoint. The result lies between -FilmBlackClip and 1 + FilmWhiteClip.
	double Film(double X) const
	{
		const double Range = 1.0 + In.FilmWhiteClip + In.FilmBlackClip;
		const double KToe = 2.0 / (0.25 + In.FilmToe), KShoulder = 2.0 / (0.25 + In.FilmShoulder);
		// The fraction of the output range at which 0.18 has to sit. The clamp keeps the logarithm
		// in the next step finite.
		const double S0 = std::clamp((0.18 + In.FilmBlackClip) / Range, 1e-4, 1 - 1e-4);
		// Inverts the logistic at S0, with the steepness of the side S0 falls on. An input of 0.18
		// gives T = T0, the exponential returns S0, and Range * S0 - FilmBlackClip is 0.18 again,
		// so middle grey stays put for every slope, toe and shoulder unless the clamp on S0
		// applies.
		const double T0 = -std::log(1.0 / S0 - 1.0) / (S0 < 0.5 ? KToe : KShoulder);
		const double T = In.FilmSlope * std::log10(std::max(X, 1e-10) / 0.18) + T0;
		// Both halves meet at T = 0, where the exponential is 1 whichever steepness is chosen, so
		// the curve has no jump there.
		return Range / (1.0 + std::exp(-(T < 0 ? KToe : KShoulder) * T)) - In.FilmBlackClip;
	}
	// Saturated colours towards the wider primaries, at the same luminance.
	void ExpandSaturated(double AP1[3]) const
	{
		const double Max = std::max({AP1[0], AP1[1], AP1[2]}), Min = std::min({AP1[0], AP1[1], AP1[2]});
		// Relative spread of the channels: {0.5, 0.25, 0.25} gives 0.5. A negative minimum would
		// push it above 1, hence the clamp, and near-black counts as unsaturated instead of
		// dividing by almost 0.
		const double Saturation = Max > 1e-10 ? std::clamp((Max - Min) / Max, 0.0, 1.0) : 0.0;
		double Wide[3];
		Expand.Apply(AP1, Wide);
		const double Y = Luma(AP1), WideY = Luma(Wide);
		const double W = std::clamp(In.ExpandGamut * Saturation * Saturation, 0.0, 1.0);
		// The weight grows with the square of saturation, so a saturation of 0.5 receives a
		// quarter of ExpandGamut and a grey none. Scaling by Y / WideY restores the luminance that
		// the matrix changed; where WideY is close to 0 the scaling is left out.
		for (int I = 0; I < 3; ++I) AP1[I] += ((WideY > 1e-10 ? Wide[I] * Y / WideY : Wide[I]) - AP1[I]) * W;
	}
	// The output device's value of a linear working-space colour.
	void Evaluate(const double Linear[3], double Out[3]) const
	{
		// The colour scale acts on the working-space channels, so it has to come before the
		// conversion to AP1.
		const double L[3] = {Linear[0] * In.ColorScale.R, Linear[1] * In.ColorScale.G, Linear[2] * In.ColorScale.B};
		double AP1[3];
		ToAP1.Apply(L, AP1);
		ExpandSaturated(AP1);
		double Sh[3], Mi[3], Hi[3], Graded[3];
		Correct(AP1, 0, Sh);
		Correct(AP1, 1, Mi);
		Correct(AP1, 2, Hi);
		// The region weights use the luminance after gamut expansion but before grading. Shadows
		// fall from 1 at black to 0 at ColorCorrectionShadowsMax, highlights rise between their
		// two bounds, and midtones take what is left, held at 0 where the other two already exceed
		// 1 together.
		const double WS = 1.0 - Smooth(0.0, In.ColorCorrectionShadowsMax, Luma(AP1));
		const double WH = Smooth(In.ColorCorrectionHighlightsMin, In.ColorCorrectionHighlightsMax, Luma(AP1));
		const double WM = std::clamp(1.0 - WS - WH, 0.0, 1.0);
		for (int I = 0; I < 3; ++I) Graded[I] = Sh[I] * WS + Mi[I] * WM + Hi[I] * WH;
		const uint32 Device = In.OutputDevice;
		if (Device == 7 || Device == 8)
		{
			// Devices 7 and 8 hold linear graded colour, so they leave before gamut compression,
			// blue correction and tone mapping. A component of -0.1 stays -0.1 on device 7 and
			// becomes 0 on device 8.
			ToGamut.Apply(Graded, Out);
			if (Device == 8) for (int I = 0; I < 3; ++I) Out[I] = std::max(Out[I], 0.0);
			return;
		}
		double Corrected[3], Curved[3], Back[3];
		// Compression has to see the graded AP1 colour before blue correction mixes the channels.
		if (Device >= 3 && Device <= 6) GamutCompress(Graded, In.ACESGamutCompression);
		Blue.Apply(Graded, Corrected);
		if (Device >= 3 && Device <= 6)
		{
			// The tone scale runs on each AP1 channel separately and returns nits, so the values
			// from here on are absolute light levels, not fractions of 1.
			for (int I = 0; I < 3; ++I) Curved[I] = EvaluateACESTonescale(ACES, (float)(Corrected[I] * ACES.ACESSceneColorMultiplier));
			BlueInverse.Apply(Curved, Back);
			double Nits[3], ScRGB[3];
			ToGamut.Apply(Back, Nits);
			// Negative components are cut in the output gamut, before any change to sRGB
			// primaries. Colours for devices 5 and 6 are thereby limited to the output gamut, yet
			// may still have negative scRGB components.
			for (int I = 0; I < 3; ++I) Nits[I] = std::max(Nits[I], 0.0);
			GamutToSRGB.Apply(Nits, ScRGB);
			// Devices 3 and 4 encode nits with PQ in the output gamut. Devices 5 and 6 use sRGB
			// primaries with 1.0 standing for 80 nits, so a component of 160 nits is written as
			// 2.0.
			for (int I = 0; I < 3; ++I) Out[I] = Device <= 4 ? EncodePQ(Nits[I]) : ScRGB[I] / 80.0;
			return;
		}
		// A ToneCurveAmount of 0 keeps the linear value and 1 uses the film curve fully.
		for (int I = 0; I < 3; ++I) Curved[I] = Corrected[I] + (Film(Corrected[I]) - Corrected[I]) * In.ToneCurveAmount;
		BlueInverse.Apply(Curved, Back);
		double Display[3];
		ToGamut.Apply(Back, Display);
		for (int I = 0; I < 3; ++I)
		{
			// The clamp comes before the mapping polynomial, so the polynomial works on 0 to 1 but
			// can itself leave that range. The encodings therefore cut negatives again.
			// Coefficients (0, 1, 0) change nothing.
			double D = std::clamp(Display[I], 0.0, 1.0);
			D = In.MappingPolynomial.X * D * D + In.MappingPolynomial.Y * D + In.MappingPolynomial.Z;
			Out[I] = Device == 0 ? EncodeSRGB(D) : Device == 1 ? EncodeRec709(D) : Device == 2 ? std::pow(std::max(D, 0.0), In.InverseGamma.Y) : D;
		}
	}
	void EvaluateCoordinate(const double U[3], double Out[3]) const
	{
		double Linear[3];
		for (int I = 0; I < 3; ++I) Linear[I] = LUTLinear(U[I]);
		Evaluate(Linear, Out);
	}
	// Decodes a table coordinate: 14 stops across 0 to 1, with 0.444 at middle grey. Coordinate 0
	// is about 0.0024 and coordinate 1 about 39.7, which are the darkest and brightest values the
	// table covers.
	static double LUTLinear(double U) { return 0.18 * std::exp2((U - 0.444) * 14.0); }
	// IEC 61966-2-1.
	static double EncodeSRGB(double X) { X = std::max(X, 0.0); return X <= 0.0031308 ? X * 12.92 : 1.055 * std::pow(X, 1.0 / 2.4) - 0.055; }
	// ITU-R BT.709 opto-electronic transfer.
	static double EncodeRec709(double X) { X = std::max(X, 0.0); return X < 0.018 ? X * 4.5 : 1.099 * std::pow(X, 0.45) - 0.099; }
	// SMPTE ST 2084 from nits.
	static double EncodePQ(double Nits)
	{
		const double M1 = 2610.0 / 16384, M2 = 2523.0 / 4096 * 128, C1 = 3424.0 / 4096, C2 = 2413.0 / 4096 * 32, C3 = 2392.0 / 4096 * 32;
		// PQ is absolute: input is a fraction of 10000 nits, and anything above is held at 1. At 0
		// nits Y is 0 and the result is C1 to the power M2, about 7.3e-7 and not exactly 0.
		const double Y = std::pow(std::clamp(Nits / 10000.0, 0.0, 1.0), M1);
		return std::pow((C1 + C2 * Y) / (1 + C3 * Y), M2);
	}
};

float HalfToFloat(uint16 H)
{
	// Splits a 16-bit half float into 1 sign, 5 exponent and 10 mantissa bits. For 0x3C00 the
	// exponent is 15 and the mantissa 0, giving 1024 * 2^(15 - 25) = 1.
	const uint32 Sign = (H >> 15) & 1, Exp = (H >> 10) & 31, Mant = H & 1023;
	float V;
	// Exponent 0 marks zero and the subnormals, which have no implied leading bit and count in
	// steps of 2^-24.
	if (Exp == 0) V = std::ldexp((float)Mant, -24);
	else if (Exp == 31) V = Mant ? NAN : INFINITY;
	else V = std::ldexp((float)(Mant | 1024), (int)Exp - 25);
	return Sign ? -V : V;
}

// Subscribes to the lookup-table and tone-mapping stages but hands the work to the renderer's own
// passes. The picture is drawn as usual while the counters and last-seen values tell a test
// whether, and with what, each callback ran.
class FLUTCallbackExtension : public FSceneViewExtensionBase
{
public:
	explicit FLUTCallbackExtension(const FAutoRegister& R) : FSceneViewExtensionBase(R) {}
	void SubscribeToCombineLUTsPass(const FSceneView&, TArray<FCombineLUTsPassCallback>& Out, bool) override
	{
		// The callback holds a raw pointer to this object, so the extension has to outlive every
		// frame it is subscribed to. The flags are read on each subscription, which lets a test
		// switch a hook off between frames.
		if (bLUT) Out.Add(FCombineLUTsPassCallback::CreateRaw(this, &FLUTCallbackExtension::RenderLUT));
	}
	void SubscribeToTonemapPass(const FSceneView&, TArray<FTonemapPassCallback>& Out, bool bEnabled) override
	{
		if (bTonemap && bEnabled) Out.Add(FTonemapPassCallback::CreateRaw(this, &FLUTCallbackExtension::RenderTonemap));
	}
	FRDGTextureRef RenderLUT(FRDGBuilder& GraphBuilder, const FSceneView& View, FRDGTextureRef Texture)
	{
		++LUTCalls;
		// The description is copied because the test inspects it after the frame's render graph
		// has been destroyed.
		LastLUTDesc = Texture->Desc;
		// Valid because RenderFrame creates the view as an FViewInfo.
		const FViewInfo& Info = static_cast<const FViewInfo&>(View);
		AddCombineLUTPass(GraphBuilder, Info, GetCombineLUTInputs(Info, GetCombineLUTForm(Info), true), Texture);
		// Returns the texture it was given, which the pass has just been told to fill, so the
		// caller goes on with the same one.
		return Texture;
	}
	FScreenPassTexture RenderTonemap(FRDGBuilder& GraphBuilder, const FSceneView& View, const FTonemapInputs& Inputs)
	{
		++TonemapCalls;
		bLastHadLuminance = Inputs.LuminanceTexture != nullptr;
		LastGammaOnly = Inputs.bGammaOnly;
		return AddTonemapPass(GraphBuilder, static_cast<const FViewInfo&>(View), Inputs);
	}
	bool bLUT = true, bTonemap = true;
	int32 LUTCalls = 0, TonemapCalls = 0;
	// These start at the opposite of what the hook test expects, so its checks can only succeed
	// after the callback has run.
	bool bLastHadLuminance = false, LastGammaOnly = true;
	FRDGTextureDesc LastLUTDesc;
};
}

// Views rendered directly on a device with the validation layer on; any
// message it prints fails the test.
class FRendererPostProcessTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		KeepVulkanDriverLoaded();
		// Installed before the device is created so that messages from creation are caught too.
		// The lock is there because a message may arrive on another thread.
		FVulkanDevice::SetValidationMessageHook([this](const FVulkanValidationMessage& M)
		{
			std::lock_guard Lock(Mutex);
			Messages.push_back(std::string(*M.MessageIdName) + ": " + *M.Message);
		});
		FVulkanDeviceCreateInfo Info;
		Info.bValidation = true;
		Device = FVulkanDevice::Create(Info);
		ASSERT_TRUE(Device);
		// Without the layer no message would ever arrive and the check in TearDown would prove
		// nothing.
		ASSERT_TRUE(Device->IsValidationEnabled());
		// Static, so all tests in the process share one shader cache, and the compiler is replaced
		// only when it points at another directory.
		static FTestTempDir CacheDir;
		if (FShaderCompiler::Get().GetCacheDirectory() != FString(CacheDir / "ShaderCache"))
			FShaderCompiler::Set(MakeUnique<FShaderCompiler>(FString(CacheDir / "ShaderCache"), FString("brinefold")));
		ASSERT_TRUE(GetGlobalShaderMap(ERHIFeatureLevel::SM5));
		// The values are recorded before anything here changes them, r.LUT.Size included. TearDown
		// writes them back, so a variable that a test changes has to be in this list or be reset
		// by the test.
		for (const char* Name : {"r.LUT.Volume", "r.LUT.UpdateEveryFrame", "r.LUT.Size", "r.Tonemapper.LuminanceOutput", "r.PostProcessing.PropagateAlpha",
		                         "r.HDR.Display.ColorGamut"})
			Saved.emplace_back(Name, IConsoleManager::Get().FindConsoleVariable(Name)->GetString());
		SetCVar("r.LUT.Size", "32");
	}
	void TearDown() override
	{
		// The order matters. The state's textures go before the device that made them, and the
		// hook stays until the device is destroyed so that messages from its destruction still
		// count. It must then be cleared, since it holds a pointer to this fixture.
		for (auto& [Name, Value] : Saved) SetCVar(Name.c_str(), *Value);
		State = FSceneViewState();
		Device.reset();
		FVulkanDevice::SetValidationMessageHook(nullptr);
		for (const std::string& M : Messages) ADD_FAILURE() << "validation: " << M;
	}
	// The lookup result is used without a check, so Name has to be a registered variable.
	static void SetCVar(const char* Name, const char* Value) { IConsoleManager::Get().FindConsoleVariable(Name)->Set(Value, ECVF_SetByCode); }

	// One frame of one view over a uniform HDR scene colour, with manual exposure 1 and no bloom.
	FSceneRenderStats RenderFrame(const TArray<FSceneViewExtensionRef>& Extensions, bool bCompute, FSceneViewState* ViewState,
	                              const std::vector<float>* SceneColorTexels = nullptr, FIntPoint Size = FIntPoint(16, 8),
	                              TArray<uint8>* OutPixels = nullptr)
	{
		FSceneViewFamilyContext Family(FSceneViewFamily::ConstructionValues(nullptr, FEngineShowFlags()));
		Family.ViewExtensions = Extensions;
		Family.bUseComputePostProcessing = bCompute;
		Family.OutputDevice = OutputDevice;
		FSceneView::FInitOptions Options;
		Options.ViewFamily = &Family;
		Options.SceneViewStateInterface = ViewState;
		Options.ViewRect = FIntRect(FIntPoint::ZeroValue, Size);
		FViewInfo* View = new FViewInfo(Options);
		View->bUseComputePasses = bCompute;
		View->FinalPostProcessSettings = Settings;
		// Set after the copy from Settings, so a test's own choice of exposure method or bloom
		// intensity has no effect.
		View->FinalPostProcessSettings.AutoExposureMethod = AEM_Manual;
		View->FinalPostProcessSettings.BloomIntensity = 0.0f;
		Family.Views.Add(View);

		// A supplied vector needs four floats per pixel of Size. The default fills all four
		// channels with middle grey, alpha included: 16 * 8 * 4 = 512 floats.
		std::vector<float> Texels = SceneColorTexels ? *SceneColorTexels : std::vector<float>((size_t)Size.X * Size.Y * 4, 0.18f);
		FTextureRHIRef Scene = Device->CreateTexture(FRHITextureDesc::Create2D(Size.X, Size.Y, PF_A32B32G32R32F, TexCreate_ShaderResource));
		Device->UploadTexture(Scene.Get(), Texels.data(), Texels.size() * 4);
		TRefCountPtr<IPooledRenderTarget> Output;
		FSceneRenderStats Stats;
		{
			// The inner block destroys the graph and then the command list before the readback.
			// Output is declared outside it, so the extracted texture survives.
			FRHICommandList CmdList(*Device);
			FRDGBuilder GraphBuilder(CmdList);
			FRDGTextureRef SceneColor = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(Scene, "Scene"));
			FRDGTextureRef Out = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Size, PF_R8G8B8A8, FClearValueBinding::Black,
				TexCreate_UAV | TexCreate_RenderTargetable | TexCreate_ShaderResource), "Out");
			Stats = FSceneRenderer::RenderPostProcessing(GraphBuilder, *View, FScreenPassTexture(SceneColor),
			                                             FScreenPassRenderTarget(Out, FIntRect(FIntPoint::ZeroValue, Size), ERenderTargetLoadAction::ENoAction));
			// Extraction must be queued before Execute, which runs the passes; the reference in
			// Output keeps the target alive for the readback.
			GraphBuilder.QueueTextureExtraction(Out, &Output);
			GraphBuilder.Execute();
		}
		if (OutPixels) *OutPixels = Device->ReadbackTexture(Output->GetRHI());
		return Stats;
	}

	std::vector<float> ReadLUT(const TRefCountPtr<IPooledRenderTarget>& LUT)
	{
		TArray<uint8> Bytes = Device->ReadbackTexture(LUT->GetRHI());
		// Two bytes per half float and four halves per texel, so a table of size 32 gives 32 * 32
		// * 32 * 4 = 131072 floats.
		std::vector<float> Out(Bytes.size() / 2);
		for (size_t I = 0; I < Out.size(); ++I)
		{
			uint16 H;
			std::memcpy(&H, &Bytes[I * 2], 2);
			Out[I] = HalfToFloat(H);
		}
		return Out;
	}

	// Renders one frame and reads back the view's LUT, volume form by default.
	std::vector<float> RenderLUT(int32 L, FCombineLUTInputs& OutInputs, bool bVolume = true, bool bCompute = true)
	{
		SetCVar("r.LUT.Size", std::to_string(L).c_str());
		SetCVar("r.LUT.Volume", bVolume ? "1" : "0");
		// A new state on every call keeps no earlier table, so the frame has to build one with the
		// current settings.
		FSceneViewState ViewState;
		RenderFrame({}, bCompute, &ViewState);
		EXPECT_TRUE(ViewState.CombinedLUT.IsValid());
		if (!ViewState.CombinedLUT.IsValid()) return {};
		// The inputs the renderer recorded with the table, which the caller passes to
		// FReferenceLUT.
		OutInputs = ViewState.LUTInputs;
		std::vector<float> Texels = ReadLUT(ViewState.CombinedLUT);
		EXPECT_EQ(Texels.size(), (size_t)L * L * L * 4);
		// If the size was wrong the test has already failed; the resize keeps later indexing
		// within the vector.
		Texels.resize((size_t)L * L * L * 4);
		return Texels;
	}
	// Texel index, to be multiplied by 4 for the float index. The volume runs through red, then
	// green, then blue. The 2D form is L * L wide and L high with the blue slices side by side.
	// For L = 16 and texel (1, 2, 3) the volume gives 768 + 32 + 1 = 801 and the 2D form 512 + 48
	// + 1 = 561.
	static size_t LUTIndex(int32 L, bool bVolume, int32 R, int32 G, int32 B)
	{
		return bVolume ? ((size_t)B * L * L + (size_t)G * L + R) : ((size_t)G * L * L + (size_t)B * L + R);
	}
	// The largest difference from the reference over every texel, relative
	// to the expected value where it is above 1.
	static double LUTError(const std::vector<float>& Texels, int32 L, bool bVolume, const FReferenceLUT& Reference)
	{
		double MaxError = 0;
		for (int32 B = 0; B < L; ++B)
			for (int32 G = 0; G < L; ++G)
				for (int32 R = 0; R < L; ++R)
				{
					const size_t Index = LUTIndex(L, bVolume, R, G, B);
					// Dividing by L - 1 puts the first texel at coordinate 0 and the last at 1, so
					// the table's ends hold the extremes of its range. Alpha is not compared.
					const double U[3] = {R / (L - 1.0), G / (L - 1.0), B / (L - 1.0)};
					double Expected[3];
					Reference.EvaluateCoordinate(U, Expected);
					for (int32 C = 0; C < 3; ++C)
						MaxError = std::max(MaxError, std::abs(Texels[Index * 4 + C] - Expected[C]) / std::max(1.0, std::abs(Expected[C])));
				}
		return MaxError;
	}

	TUniquePtr<FVulkanDevice> Device;
	EDisplayOutputFormat OutputDevice = EDisplayOutputFormat::SDR_sRGB;
	FPostProcessSettings Settings;
	// For tests that need a table kept from one frame to the next; RenderLUT uses a state of its
	// own.
	FSceneViewState State;
	std::mutex Mutex;
	std::vector<std::string> Messages;
	std::vector<std::pair<std::string, FString>> Saved;
};

// The kept LUT is rebuilt only when its inputs change, when the view keeps
// none, or while r.LUT.UpdateEveryFrame is on.
TEST_F(FRendererPostProcessTest, LUTIsRebuiltOnlyWhenItsInputsChange)
{
	// The steps build on each other: a change stays in force for all later ones, so their order is
	// part of the test. "back to kept" expects Kept because the last forced rebuild already used
	// the same inputs.
	struct FStep { const char* What; std::function<void()> Change; bool bWithState; ELUTSource Expected; };
	const FStep Steps[] = {
		{"first frame", [] {}, true, ELUTSource::Own},
		{"same inputs", [] {}, true, ELUTSource::Kept},
		{"film slope", [this] { Settings.FilmSlope = 0.7f; }, true, ELUTSource::Own},
		{"steady again", [] {}, true, ELUTSource::Kept},
		{"update every frame", [] { SetCVar("r.LUT.UpdateEveryFrame", "1"); }, true, ELUTSource::Own},
		{"still every frame", [] {}, true, ELUTSource::Own},
		{"back to kept", [] { SetCVar("r.LUT.UpdateEveryFrame", "0"); }, true, ELUTSource::Kept},
		{"2D form", [] { SetCVar("r.LUT.Volume", "0"); }, true, ELUTSource::Own},
		{"gain of the shadows", [this] { Settings.ColorGainShadows = FVector4(1.1, 1, 1, 1); }, true, ELUTSource::Own},
		{"no view state", [] {}, false, ELUTSource::Own},
		{"no view state again", [] {}, false, ELUTSource::Own},
	};
	for (const FStep& Step : Steps)
	{
		Step.Change();
		EXPECT_EQ(RenderFrame({}, true, Step.bWithState ? &State : nullptr).LUTSource, Step.Expected) << Step.What;
	}
	ASSERT_TRUE(State.CombinedLUT.IsValid());
	// The frames without a state left this one alone, so it still holds the 2D table from the step
	// before them.
	EXPECT_EQ(State.CombinedLUT->GetDesc().Dimension, ETextureDimension::Texture2D);
}

// One extension subscribing a hook replaces that stage; two make the
// renderer run its own and call neither. The LUT callback runs only in
// frames that rebuild the LUT.
TEST_F(FRendererPostProcessTest, HooksAreUsedOnlyWithExactlyOneCallback)
{
	TSharedRef<FLUTCallbackExtension> A = FSceneViewExtensions::NewExtension<FLUTCallbackExtension>();
	TSharedRef<FLUTCallbackExtension> B = FSceneViewExtensions::NewExtension<FLUTCallbackExtension>();
	const TArray<FSceneViewExtensionRef> One = {A};
	const TArray<FSceneViewExtensionRef> Two = {A, B};

	// The first frame has nothing kept, so the callback must build the table.
	FSceneRenderStats S = RenderFrame(One, true, &State);
	EXPECT_EQ(S.LUTSource, ELUTSource::Extension);
	EXPECT_TRUE(S.bTonemapFromExtension);
	EXPECT_EQ(A->LUTCalls, 1);
	EXPECT_EQ(A->TonemapCalls, 1);
	EXPECT_TRUE(A->LastLUTDesc.IsTexture3D());
	EXPECT_TRUE(EnumHasAnyFlags(A->LastLUTDesc.Flags, TexCreate_UAV));
	EXPECT_TRUE(A->bLastHadLuminance);
	EXPECT_FALSE(A->LastGammaOnly);

	S = RenderFrame(One, true, &State);
	EXPECT_EQ(S.LUTSource, ELUTSource::Kept);
	EXPECT_EQ(A->LUTCalls, 1) << "a kept LUT calls no callback";
	EXPECT_EQ(A->TonemapCalls, 2) << "the tone mapper's callback runs every frame";

	S = RenderFrame(Two, true, &State);
	EXPECT_EQ(S.LUTSource, ELUTSource::Own) << "the LUT's source changed, so it is rebuilt by the renderer";
	EXPECT_FALSE(S.bTonemapFromExtension);
	// Neither total has moved since the frame before, which shows that no callback ran in this
	// one.
	EXPECT_EQ(A->LUTCalls + B->LUTCalls, 1);
	EXPECT_EQ(A->TonemapCalls + B->TonemapCalls, 2);

	// Only the tone-mapper hook subscribed twice, the LUT hook once.
	B->bLUT = false;
	// Forces a rebuild, so the table's hook, now subscribed once, has to be called. The two hooks
	// are judged separately: tone mapping still has two subscribers and stays with the renderer.
	SetCVar("r.LUT.UpdateEveryFrame", "1");
	S = RenderFrame(Two, false, &State);
	EXPECT_EQ(S.LUTSource, ELUTSource::Extension);
	EXPECT_FALSE(S.bTonemapFromExtension);
	EXPECT_EQ(A->LUTCalls, 2);
	EXPECT_FALSE(EnumHasAnyFlags(A->LastLUTDesc.Flags, TexCreate_UAV)) << "raster post-processing asks for a render-target LUT";
}

// The renderer's LUT in all four forms matches the CPU reference of its curve.
TEST_F(FRendererPostProcessTest, OwnLUTMatchesTheReferenceInEveryForm)
{
	// Unequal channel values, with a different control for each region, make a swapped channel or
	// region show up as an error.
	Settings.ColorSaturation = FVector4(0.8, 1.0, 1.2, 1.0);
	Settings.ColorGainHighlights = FVector4(1.0, 0.9, 0.8, 1.0);
	Settings.ColorOffsetShadows = FVector4(0.01, 0.0, 0.0, 0.0);
	Settings.FilmSlope = 0.8f;
	const int32 L = 16;
	for (const bool bVolume : {true, false})
		for (const bool bCompute : {true, false})
		{
			FCombineLUTInputs Inputs;
			const std::vector<float> Texels = RenderLUT(L, Inputs, bVolume, bCompute);
			ASSERT_FALSE(Texels.empty());
			// The tolerance is about one 8-bit step, 1 / 255 = 0.0039, and is relative where the
			// expected value exceeds 1.
			EXPECT_LT(LUTError(Texels, L, bVolume, FReferenceLUT(Inputs)), 4e-3) << (bVolume ? "volume" : "2D") << (bCompute ? " compute" : " raster");
		}
}

// Blue correction and gamut expansion follow the reference for each mix of
// the two; neither moves a grey, blue correction changes a saturated blue
// and gamut expansion a saturated red.
TEST_F(FRendererPostProcessTest, BlueCorrectionAndExpandGamutFollowTheReference)
{
	const int32 L = 16;
	struct FCase { float Blue, Expand; };
	// The order is used below: case 0 is the baseline, 1 has blue correction alone, 2 gamut
	// expansion alone and 3 a partial mix.
	const FCase Cases[] = {{0, 0}, {1, 0}, {0, 1}, {0.6f, 1}};
	std::vector<std::vector<float>> Luts;
	for (const FCase& C : Cases)
	{
		Settings.BlueCorrection = C.Blue;
		Settings.ExpandGamut = C.Expand;
		FCombineLUTInputs Inputs;
		Luts.push_back(RenderLUT(L, Inputs));
		ASSERT_FALSE(Luts.back().empty());
		EXPECT_LT(LUTError(Luts.back(), L, true, FReferenceLUT(Inputs)), 4e-3) << "blue " << C.Blue << " expand " << C.Expand;
	}
	// Points into Luts, which is complete by now; adding another table could move the storage.
	auto Texel = [&](int32 Case, int32 R, int32 G, int32 B) { return &Luts[Case][LUTIndex(L, true, R, G, B) * 4]; };
	auto Distance = [](const float* A, const float* B) { return std::max({std::abs(A[0] - B[0]), std::abs(A[1] - B[1]), std::abs(A[2] - B[2])}); };
	// Greys hold still because the blue matrices' rows sum to 1 and the expansion weight of an
	// unsaturated colour is 0.
	for (int32 Grey = 0; Grey < L; ++Grey)
		for (int32 Case = 1; Case < 4; ++Case)
			EXPECT_LT(Distance(Texel(0, Grey, Grey, Grey), Texel(Case, Grey, Grey, Grey)), 2e-3) << "grey " << Grey << " case " << Case;
	// At size 16, texel (2, 2, 10) decodes to about 0.009 in red and green and 1.56 in blue.
	EXPECT_GT(Distance(Texel(0, 2, 2, 10), Texel(1, 2, 2, 10)), 0.02) << "saturated blue, blue correction 0 against 1";
	EXPECT_GT(Distance(Texel(0, 10, 3, 3), Texel(2, 10, 3, 3)), 0.02) << "saturated red, gamut expansion 0 against 1";
	EXPECT_LT(Distance(Texel(0, 10, 3, 3), Texel(1, 10, 3, 3)), Distance(Texel(0, 2, 2, 10), Texel(1, 2, 2, 10)))
		<< "blue correction acts on blue most";
}

// Every output device encodes the LUT as the reference does: the SDR
// curves, explicit gamma, ST 2084 at both peaks, scRGB and the linear forms.
TEST_F(FRendererPostProcessTest, EveryOutputDeviceEncodesAsTheReference)
{
	const int32 L = 12;
	Settings.ColorSaturation = FVector4(1.1, 1.0, 0.9, 1.0);
	for (uint32 D = 0; D < (uint32)EDisplayOutputFormat::MAX; ++D)
	{
		OutputDevice = (EDisplayOutputFormat)D;
		FCombineLUTInputs Inputs;
		const std::vector<float> Texels = RenderLUT(L, Inputs);
		ASSERT_FALSE(Texels.empty());
		// Confirms that the device set on the view family reached the table's inputs.
		EXPECT_EQ(Inputs.OutputDevice, D);
		EXPECT_LT(LUTError(Texels, L, true, FReferenceLUT(Inputs)), 4e-3) << "device " << D;
	}
	// The ACES outputs with full gamut compression: as the reference, and a
	// saturated colour moves while greys keep their value.
	IConsoleVariable* Compression = IConsoleManager::Get().FindConsoleVariable(TEXT("r.HDR.Aces.GamutCompression"));
	ASSERT_NE(Compression, nullptr);
	for (uint32 D = 3; D <= 6; ++D)
	{
		OutputDevice = (EDisplayOutputFormat)D;
		Compression->Set(TEXT("0"), ECVF_SetByCode);
		FCombineLUTInputs Plain;
		const std::vector<float> Off = RenderLUT(L, Plain);
		Compression->Set(TEXT("1"), ECVF_SetByCode);
		FCombineLUTInputs Inputs;
		const std::vector<float> On = RenderLUT(L, Inputs);
		ASSERT_FALSE(Off.empty() || On.empty());
		EXPECT_EQ(Inputs.ACESGamutCompression, 1.0f);
		EXPECT_TRUE(Inputs != Plain) << "the compression is an input of the kept LUT";
		EXPECT_LT(LUTError(On, L, true, FReferenceLUT(Inputs)), 4e-3) << "device " << D << " compressed";
		auto At = [&](const std::vector<float>& T, int R, int G, int B, int C) { return T[LUTIndex(L, true, R, G, B) * 4 + C]; };
		// A grey has distance 0 in every channel, below all thresholds, so compression must not
		// touch it.
		for (int C = 0; C < 3; ++C) EXPECT_NEAR(At(On, 6, 6, 6, C), At(Off, 6, 6, 6, C), 1e-4) << "grey, device " << D;
		// Blue is at the top of the table with red and green near the bottom, so their distances
		// are far above the thresholds; the red channel is the one compared.
		EXPECT_GT(std::abs(At(On, 1, 1, L - 1, 0) - At(Off, 1, 1, L - 1, 0)), 1e-3) << "saturated blue, device " << D;
	}
	// The fixture does not save this variable, so the test sets it back itself.
	Compression->Set(TEXT("0"), ECVF_SetByCode);
	// The compression curve reaches the gamut boundary exactly at each limit:
	// a red distance of 1.147 from the achromatic axis becomes 1 (red 0).
	double AtLimit[3] = {1.0 - 1.147, 1.0, 1.0};
	FReferenceLUT::GamutCompress(AtLimit, 1.0);
	EXPECT_NEAR(AtLimit[0], 0.0, 1e-9);
	// Exact equality holds because a channel at distance 0 has exactly 0 added to it.
	EXPECT_EQ(AtLimit[1], 1.0);
}

// Every output gamut converts the working colour by the published
// sRGB-to-gamut matrices (Bradford adaptation to the ACES white for AP0
// and AP1): the linear device without a tone curve shows the conversion alone.
TEST_F(FRendererPostProcessTest, EveryOutputGamutConvertsAsPublished)
{
	// Indexed by gamut, output channel and input channel. Each row sums to 1 within rounding, so
	// white stays white.
	const double Published[5][3][3] = {
		{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
		{{0.8225, 0.1774, 0.0000}, {0.0332, 0.9669, 0.0000}, {0.0171, 0.0724, 0.9108}},
		{{0.6274, 0.3293, 0.0433}, {0.0691, 0.9195, 0.0114}, {0.0164, 0.0880, 0.8956}},
		{{0.4397, 0.3830, 0.1774}, {0.0898, 0.8134, 0.0968}, {0.0175, 0.1115, 0.8707}},
		{{0.6131, 0.3395, 0.0474}, {0.0702, 0.9164, 0.0135}, {0.0206, 0.1096, 0.8698}}};
	const int32 L = 8;
	// Expansion would move saturated colours before the conversion and hide what is being
	// measured.
	Settings.ExpandGamut = 0.0f;
	OutputDevice = EDisplayOutputFormat::HDR_LinearEXR;
	for (int32 Gamut = 0; Gamut < 5; ++Gamut)
	{
		SetCVar("r.HDR.Display.ColorGamut", std::to_string(Gamut).c_str());
		FCombineLUTInputs Inputs;
		const std::vector<float> Texels = RenderLUT(L, Inputs);
		ASSERT_FALSE(Texels.empty());
		EXPECT_EQ(Inputs.OutputGamut, (uint32)Gamut);
		double MaxError = 0;
		for (int32 B = 0; B < L; ++B)
			for (int32 G = 0; G < L; ++G)
				for (int32 R = 0; R < L; ++R)
				{
					const double Linear[3] = {FReferenceLUT::LUTLinear(R / (L - 1.0)), FReferenceLUT::LUTLinear(G / (L - 1.0)), FReferenceLUT::LUTLinear(B / (L - 1.0))};
					const float* T = &Texels[LUTIndex(L, true, R, G, B) * 4];
					// The error is taken relative to the largest input once that exceeds 1. At the
					// table's top, near 39.7, the limit of 2e-3 allows about 0.08, which leaves
					// room for matrices published to four decimals.
					const double Scale = std::max({1.0, Linear[0], Linear[1], Linear[2]});
					for (int32 C = 0; C < 3; ++C)
					{
						const double Expected = Published[Gamut][C][0] * Linear[0] + Published[Gamut][C][1] * Linear[1] + Published[Gamut][C][2] * Linear[2];
						MaxError = std::max(MaxError, std::abs(T[C] - Expected) / Scale);
					}
				}
		EXPECT_LT(MaxError, 2e-3) << "gamut " << Gamut;
	}
}

// The reference's encodings and colour matrices against published values.
TEST(RendererColorMapping, EncodingsAndMatricesMatchPublishedValues)
{
	struct FCase { const char* What; double Got, Expected, Tolerance; };
	// The Rec.709 knee needs the wide tolerance. 0.018 is not below the limit, so the power branch
	// runs and gives about 0.0812, while the linear branch would give 0.018 * 4.5 = 0.081.
	const FCase Cases[] = {
		{"PQ 0 nits", FReferenceLUT::EncodePQ(0.0), 7.3e-7, 1e-7},
		{"PQ 100 nits", FReferenceLUT::EncodePQ(100.0), 0.508078, 1e-5},
		{"PQ 1000 nits", FReferenceLUT::EncodePQ(1000.0), 0.751827, 1e-5},
		{"PQ 10000 nits", FReferenceLUT::EncodePQ(10000.0), 1.0, 1e-9},
		{"sRGB at the knee", FReferenceLUT::EncodeSRGB(0.0031308), 0.040450, 1e-5},
		{"sRGB 0.5", FReferenceLUT::EncodeSRGB(0.5), 0.735357, 1e-5},
		{"sRGB 1", FReferenceLUT::EncodeSRGB(1.0), 1.0, 1e-9},
		{"Rec.709 at the knee", FReferenceLUT::EncodeRec709(0.018), 0.081, 1e-3},
		{"Rec.709 0.5", FReferenceLUT::EncodeRec709(0.5), 0.705515, 1e-5},
	};
	for (const FCase& C : Cases) EXPECT_NEAR(C.Got, C.Expected, C.Tolerance) << C.What;

	// ACES TB-2014-004: AP0 to AP1; IEC 61966-2-1: sRGB to XYZ.
	const double AP0ToAP1[3][3] = {{1.4514393161, -0.2365107469, -0.2149285693}, {-0.0765537734, 1.1762296998, -0.0996759264}, {0.0083161484, -0.0060324498, 0.9977163014}};
	const double SRGBToXYZ[3][3] = {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
	const ColorGamuts::FMatrix3 A = ColorGamuts::RGBToRGB(ColorGamuts::AP0, ColorGamuts::AP1);
	const ColorGamuts::FMatrix3 S = ColorGamuts::RGBToXYZ(ColorGamuts::SRGB);
	for (int R = 0; R < 3; ++R)
		for (int C = 0; C < 3; ++C)
		{
			// The tolerances follow the digits of the published numbers: ten decimals for AP0 to
			// AP1, four for sRGB to XYZ.
			EXPECT_NEAR(A.M[R][C], AP0ToAP1[R][C], 1e-6) << R << C;
			EXPECT_NEAR(S.M[R][C], SRGBToXYZ[R][C], 1e-4) << R << C;
		}
	// Blue correction keeps white in AP1 and its inverse undoes it.
	const ColorGamuts::FMatrix3 Blue = ColorGamuts::GetBlueCorrectionAP1();
	const ColorGamuts::FMatrix3 Identity = Blue * Blue.Inverse();
	for (int R = 0; R < 3; ++R)
	{
		// White is (1, 1, 1), so each row's sum is one channel of white after the matrix.
		EXPECT_NEAR(Blue.M[R][0] + Blue.M[R][1] + Blue.M[R][2], 1.0, 1e-6);
		for (int C = 0; C < 3; ++C) EXPECT_NEAR(Identity.M[R][C], R == C ? 1.0 : 0.0, 1e-9);
	}
}

// The renderer's tone mapper: exposure 1, no bloom, the LUT sampled at the
// scene colour's coordinate, as the CPU reference computes it directly.
TEST_F(FRendererPostProcessTest, OwnTonemapperMatchesTheReference)
{
	const FIntPoint Size(24, 9);
	std::vector<float> Texels;
	for (int32 Y = 0; Y < Size.Y; ++Y)
		for (int32 X = 0; X < Size.X; ++X)
		{
			// Brightness grows by 1.35 per column, from 0.02 to about 19.9, and green varies by
			// row. The smallest component is 0.006 and the largest about 26, so every channel
			// stays inside the table's range of 0.0024 to 39.7.
			const float V = 0.02f * std::pow(1.35f, (float)X);
			Texels.insert(Texels.end(), {V, V * (0.5f + 0.1f * Y), V * 0.3f, 1.0f});
		}
	SetCVar("r.PostProcessing.PropagateAlpha", "0");
	for (const bool bCompute : {true, false})
	{
		FSceneViewState ViewState;
		TArray<uint8> Pixels;
		RenderFrame({}, bCompute, &ViewState, &Texels, Size, &Pixels);
		ASSERT_EQ(Pixels.size(), (size_t)Size.X * Size.Y * 4);
		const FReferenceLUT Reference(ViewState.LUTInputs);
		int32 MaxError = 0;
		for (int32 P = 0; P < Size.X * Size.Y; ++P)
		{
			const double Linear[3] = {Texels[P * 4], Texels[P * 4 + 1], Texels[P * 4 + 2]};
			double Expected[3];
			Reference.Evaluate(Linear, Expected);
			// The renderer interpolates between table entries and writes 8 bits while the
			// reference computes each colour directly, so the comparison is in 8-bit steps with 3
			// allowed.
			for (int32 C = 0; C < 3; ++C) MaxError = std::max(MaxError, std::abs((int32)Pixels[P * 4 + C] - (int32)std::lround(std::clamp(Expected[C], 0.0, 1.0) * 255)));
			EXPECT_EQ(Pixels[P * 4 + 3], 255);
		}
		EXPECT_LE(MaxError, 3) << (bCompute ? "compute" : "raster");
		EXPECT_TRUE(ViewState.LuminanceHistory.IsValid()) << "the tone mapper leaves the luminance history";
	}
}

// Local exposure over a known scene: a bright grey half (2.0) and a fine
// checker around middle grey (0.18 * 2^+-0.25). Highlight contrast 0.5 brings
// the bright half to 0.6, detail strength 2 doubles the checker's stops.
// The bilateral base keeps that up to the edge; the blurred base alone
// bleeds across it.
TEST_F(FRendererPostProcessTest, LocalExposureScalesContrastAndDetailAroundTheBase)
{
	const FIntPoint Size(256, 32);
	auto Scene = [&](int32 X, int32 Y) { return X < 128 ? 2.0 : 0.18 * std::exp2((X + Y) % 2 ? 0.25 : -0.25); };
	// The bright half lies log2(2.0 / 0.18) = 3.47 stops above middle grey; half of that is 1.74,
	// and 0.18 * 2^1.74 = 0.6. The checker's base is 0.18 itself, so only its detail changes, from
	// 0.25 to 0.5 stops either way.
	auto Expected = [&](int32 X, int32 Y) { return X < 128 ? 0.6 : 0.18 * std::exp2((X + Y) % 2 ? 0.5 : -0.5); };
	std::vector<float> Texels;
	for (int32 Y = 0; Y < Size.Y; ++Y)
		for (int32 X = 0; X < Size.X; ++X)
		{
			const float V = (float)Scene(X, Y);
			Texels.insert(Texels.end(), {V, V, V, 1.0f});
		}
	SetCVar("r.PostProcessing.PropagateAlpha", "0");
	Settings.LocalExposureHighlightContrastScale = 0.5f;
	Settings.LocalExposureShadowContrastScale = 1.0f;
	Settings.LocalExposureDetailStrength = 2.0f;
	struct FCase { ELocalExposureMethod Method; float Blend; bool bEdgeKept; };
	for (const FCase& C : {FCase{ELocalExposureMethod::Bilateral, 0.0f, true}, FCase{ELocalExposureMethod::Bilateral, 0.6f, false},
	                       FCase{ELocalExposureMethod::Fusion, 0.0f, false}})
	{
		Settings.LocalExposureMethod = C.Method;
		Settings.LocalExposureBlurredLuminanceBlend = C.Blend;
		FSceneViewState ViewState;
		TArray<uint8> Pixels;
		RenderFrame({}, true, &ViewState, &Texels, Size, &Pixels);
		ASSERT_EQ(Pixels.size(), (size_t)Size.X * Size.Y * 4);
		const FReferenceLUT Reference(ViewState.LUTInputs);
		// The expected scene value goes through the same colour reference, so the difference is
		// measured on the final green channel in 8-bit steps.
		auto Error = [&](int32 X, int32 Y)
		{
			const double V = Expected(X, Y), Linear[3] = {V, V, V};
			double Display[3];
			Reference.Evaluate(Linear, Display);
			return std::abs((int32)Pixels[(Y * Size.X + X) * 4 + 1] - (int32)std::lround(std::clamp(Display[1], 0.0, 1.0) * 255));
		};
		int32 Interior = 0, NearEdge = 0;
		for (int32 Y = 0; Y < Size.Y; ++Y)
		{
			// These columns lie 64 or more from the step between columns 127 and 128, where every
			// method has to agree. The second loop covers the 16 columns on each side of the step.
			for (int32 X : {0, 20, 40, 63, 192, 220, 255}) Interior = std::max(Interior, Error(X, Y));
			for (int32 X = 112; X < 144; ++X) NearEdge = std::max(NearEdge, Error(X, Y));
		}
		const char* Name = C.Method == ELocalExposureMethod::Bilateral ? "bilateral" : "blurred";
		EXPECT_LE(Interior, 3) << Name << " blend " << C.Blend;
		// The other cases must miss by more than 10, which shows that the scene really tells an
		// edge-keeping base from a blurred one.
		if (C.bEdgeKept) EXPECT_LE(NearEdge, 3) << Name << " blend " << C.Blend;
		else EXPECT_GT(NearEdge, 10) << Name << " blend " << C.Blend;
	}
}

// Mapping polynomial through the three console variables, clamped to [-10, 10].
TEST(RendererColorMapping, MappingPolynomialFromTheColorConsoleVariables)
{
	struct FCase { const char* Min; const char* Mid; const char* Max; FVector3f Expected; };
	// The polynomial X * t^2 + Y * t + Z passes through Min at 0, Mid at 0.5 and Max at 1. So Z =
	// Min, X = 2 * Min + 2 * Max - 4 * Mid and Y = 4 * Mid - 3 * Min - Max. In the last case the
	// variables are clamped to 10 and -10 first, giving Y = 2 - 30 + 10 = -18; the coefficients
	// are not clamped.
	const FCase Cases[] = {
		{"0", "0.5", "1", FVector3f(0, 1, 0)},
		{"0.25", "0.5", "0.75", FVector3f(0, 0.5f, 0.25f)},
		{"0", "0.25", "1", FVector3f(1, 0, 0)},
		{"20", "0.5", "-15", FVector3f(-2, -18, 10)},
	};
	for (const FCase& C : Cases)
	{
		IConsoleManager::Get().FindConsoleVariable("r.Color.Min")->Set(C.Min, ECVF_SetByCode);
		IConsoleManager::Get().FindConsoleVariable("r.Color.Mid")->Set(C.Mid, ECVF_SetByCode);
		IConsoleManager::Get().FindConsoleVariable("r.Color.Max")->Set(C.Max, ECVF_SetByCode);
		const FVector3f P = GetMappingPolynomial();
		EXPECT_FLOAT_EQ(P.X, C.Expected.X) << C.Min << " " << C.Mid << " " << C.Max;
		EXPECT_FLOAT_EQ(P.Y, C.Expected.Y);
		EXPECT_FLOAT_EQ(P.Z, C.Expected.Z);
	}
	// No fixture restores these, so the test leaves the identity mapping (0, 1, 0) behind for
	// later ones.
	IConsoleManager::Get().FindConsoleVariable("r.Color.Min")->Set("0", ECVF_SetByCode);
	IConsoleManager::Get().FindConsoleVariable("r.Color.Mid")->Set("0.5", ECVF_SetByCode);
	IConsoleManager::Get().FindConsoleVariable("r.Color.Max")->Set("1", ECVF_SetByCode);
}

// The ACES tone scale passes through its three points, and the working
// colour space's AP1 matrices invert each other and keep white.
TEST(RendererColorMapping, ACESTonescaleAndWorkingColorSpace)
{
	for (const float Peak : {48.0f, 1000.0f, 2000.0f})
	{
		const FACESTonemapShaderParameters P = ComputeACESTonemapParameters(Peak > 100 ? 0.0001f : 0.02f, Peak, 0.0f);
		// Scene middle grey lands on 4.8 nits at every peak when the last parameter is 0. The
		// shifted case further down passes 15 and expects 15 nits.
		EXPECT_NEAR(EvaluateACESTonescale(P, 0.18f), 4.8f, 1e-3f) << Peak;
		EXPECT_NEAR(EvaluateACESTonescale(P, P.ACESMinMaxData.Z * 4.0f), Peak, Peak * 1e-4f) << Peak;
		// Inputs are clamped to the smallest normal half first, as in the reference transforms.
		if (P.ACESMinMaxData.X > 6.2e-5f)
		{
			// The smallest normal half is 2^-14, about 6.10e-5. A low point below it would be
			// replaced by the input clamp and could not be reached, so it is tested only above
			// 6.2e-5.
			EXPECT_NEAR(EvaluateACESTonescale(P, P.ACESMinMaxData.X), P.ACESMinMaxData.Y, P.ACESMinMaxData.Y * 1e-3f) << Peak;
		}
		float Last = 0;
		for (float X = 1e-4f; X < 1e4f; X *= 1.5f)
		{
			const float Y = EvaluateACESTonescale(P, X);
			// Equal neighbours pass, so flat ends of the curve are allowed, and starting Last at 0
			// also rejects a negative first value.
			EXPECT_GE(Y, Last) << "not monotonic at " << X;
			Last = Y;
		}
	}
	const FACESTonemapShaderParameters Shifted = ComputeACESTonemapParameters(0.0001f, 1000.0f, 15.0f);
	EXPECT_NEAR(EvaluateACESTonescale(Shifted, 0.18f), 15.0f, 0.05f);

	const FWorkingColorSpaceShaderParameters W = GetWorkingColorSpaceShaderParameters();
	for (int R = 0; R < 3; ++R)
	{
		double White = 0;
		for (int C = 0; C < 3; ++C)
		{
			double Product = 0;
			for (int K = 0; K < 3; ++K) Product += W.FromAP1.M[R][K] * W.ToAP1.M[K][C];
			EXPECT_NEAR(Product, R == C ? 1.0 : 0.0, 2e-4);
			White += W.ToAP1.M[R][C];
		}
		EXPECT_NEAR(White, 1.0, 2e-3) << "white stays white in AP1";
	}
	// The gamut test relies on this, since its published matrices start from sRGB.
	EXPECT_EQ(W.bIsSRGB, 1u);
}
