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
// with neutral white balance.
struct FReferenceLUT
{
	FCombineLUTInputs In;
	double ToAP1[3][3], FromAP1[3][3];

	explicit FReferenceLUT(const FCombineLUTInputs& Inputs) : In(Inputs)
	{
		const FWorkingColorSpaceShaderParameters W = GetWorkingColorSpaceShaderParameters();
		for (int R = 0; R < 3; ++R)
			for (int C = 0; C < 3; ++C) { ToAP1[R][C] = W.ToAP1.M[R][C]; FromAP1[R][C] = W.FromAP1.M[R][C]; }
	}
	static void Mul(const double M[3][3], const double V[3], double Out[3])
	{
		for (int R = 0; R < 3; ++R) Out[R] = M[R][0] * V[0] + M[R][1] * V[1] + M[R][2] * V[2];
	}
	static double Smooth(double E0, double E1, double X)
	{
		const double T = std::clamp((X - E0) / (E1 - E0), 0.0, 1.0);
		return T * T * (3 - 2 * T);
	}
	void Correct(const double C[3], int Region, double Out[3]) const
	{
		const FVector4f* G = In.Grading;
		auto Mul4 = [](const FVector4f& A, const FVector4f& B) { return FVector4f(A.X * B.X, A.Y * B.Y, A.Z * B.Z, A.W * B.W); };
		const FVector4f Sat = Mul4(G[0], G[5 + Region * 5]), Con = Mul4(G[1], G[6 + Region * 5]), Gam = Mul4(G[2], G[7 + Region * 5]),
			Gain = Mul4(G[3], G[8 + Region * 5]), Off = G[4] + G[9 + Region * 5];
		const double Luma = 0.2722287168 * C[0] + 0.6740817658 * C[1] + 0.0536895174 * C[2];
		const float* S = &Sat.X; const float* K = &Con.X; const float* Y = &Gam.X; const float* N = &Gain.X; const float* O = &Off.X;
		for (int I = 0; I < 3; ++I)
		{
			double V = std::max(0.0, Luma + (C[I] - Luma) * S[I] * Sat.W);
			V = std::pow(V / 0.18, K[I] * Con.W) * 0.18;
			V = std::pow(V, 1.0 / (Y[I] * Gam.W));
			Out[I] = V * N[I] * Gain.W + O[I] + Off.W;
		}
	}
	double Film(double X) const
	{
		const double Range = 1.0 + In.FilmWhiteClip + In.FilmBlackClip;
		const double KToe = 2.0 / (0.25 + In.FilmToe), KShoulder = 2.0 / (0.25 + In.FilmShoulder);
		const double S0 = std::clamp((0.18 + In.FilmBlackClip) / Range, 1e-4, 1 - 1e-4);
		const double T0 = -std::log(1.0 / S0 - 1.0) / (S0 < 0.5 ? KToe : KShoulder);
		const double T = In.FilmSlope * std::log10(std::max(X, 1e-10) / 0.18) + T0;
		return Range / (1.0 + std::exp(-(T < 0 ? KToe : KShoulder) * T)) - In.FilmBlackClip;
	}
	// Display value (sRGB-encoded) of a linear working-space colour.
	void Evaluate(const double Linear[3], double Out[3]) const
	{
		double L[3] = {Linear[0] * In.ColorScale.R, Linear[1] * In.ColorScale.G, Linear[2] * In.ColorScale.B};
		double AP1[3];
		Mul(ToAP1, L, AP1);
		double Sh[3], Mi[3], Hi[3];
		Correct(AP1, 0, Sh);
		Correct(AP1, 1, Mi);
		Correct(AP1, 2, Hi);
		const double Luma = 0.2722287168 * AP1[0] + 0.6740817658 * AP1[1] + 0.0536895174 * AP1[2];
		const double WS = 1.0 - Smooth(0.0, In.ColorCorrectionShadowsMax, Luma);
		const double WH = Smooth(In.ColorCorrectionHighlightsMin, In.ColorCorrectionHighlightsMax, Luma);
		const double WM = std::clamp(1.0 - WS - WH, 0.0, 1.0);
		double Toned[3];
		for (int I = 0; I < 3; ++I)
		{
			const double Graded = Sh[I] * WS + Mi[I] * WM + Hi[I] * WH;
			Toned[I] = Graded + (Film(Graded) - Graded) * In.ToneCurveAmount;
		}
		double Display[3];
		Mul(FromAP1, Toned, Display);
		for (int I = 0; I < 3; ++I)
		{
			double D = std::clamp(Display[I], 0.0, 1.0);
			D = In.MappingPolynomial.X * D * D + In.MappingPolynomial.Y * D + In.MappingPolynomial.Z;
			D = std::max(D, 0.0);
			Out[I] = D <= 0.0031308 ? D * 12.92 : 1.055 * std::pow(D, 1.0 / 2.4) - 0.055;
		}
	}
	void EvaluateCoordinate(const double U[3], double Out[3]) const
	{
		double Linear[3];
		for (int I = 0; I < 3; ++I) Linear[I] = 0.18 * std::exp2((U[I] - 0.444) * 14.0);
		Evaluate(Linear, Out);
	}
};

float HalfToFloat(uint16 H)
{
	const uint32 Sign = (H >> 15) & 1, Exp = (H >> 10) & 31, Mant = H & 1023;
	float V;
	if (Exp == 0) V = std::ldexp((float)Mant, -24);
	else if (Exp == 31) V = Mant ? NAN : INFINITY;
	else V = std::ldexp((float)(Mant | 1024), (int)Exp - 25);
	return Sign ? -V : V;
}

class FLUTCallbackExtension : public FSceneViewExtensionBase
{
public:
	explicit FLUTCallbackExtension(const FAutoRegister& R) : FSceneViewExtensionBase(R) {}
	void SubscribeToCombineLUTsPass(const FSceneView&, TArray<FCombineLUTsPassCallback>& Out, bool) override
	{
		if (bLUT) Out.Add(FCombineLUTsPassCallback::CreateRaw(this, &FLUTCallbackExtension::RenderLUT));
	}
	void SubscribeToTonemapPass(const FSceneView&, TArray<FTonemapPassCallback>& Out, bool bEnabled) override
	{
		if (bTonemap && bEnabled) Out.Add(FTonemapPassCallback::CreateRaw(this, &FLUTCallbackExtension::RenderTonemap));
	}
	FRDGTextureRef RenderLUT(FRDGBuilder& GraphBuilder, const FSceneView& View, FRDGTextureRef Texture)
	{
		++LUTCalls;
		LastLUTDesc = Texture->Desc;
		const FViewInfo& Info = static_cast<const FViewInfo&>(View);
		AddCombineLUTPass(GraphBuilder, Info, GetCombineLUTInputs(Info, GetCombineLUTForm(Info), true), Texture);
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
		FVulkanDevice::SetValidationMessageHook([this](const FVulkanValidationMessage& M)
		{
			std::lock_guard Lock(Mutex);
			Messages.push_back(std::string(*M.MessageIdName) + ": " + *M.Message);
		});
		FVulkanDeviceCreateInfo Info;
		Info.bValidation = true;
		Device = FVulkanDevice::Create(Info);
		ASSERT_TRUE(Device);
		ASSERT_TRUE(Device->IsValidationEnabled());
		static FTestTempDir CacheDir;
		if (FShaderCompiler::Get().GetCacheDirectory() != FString(CacheDir / "ShaderCache"))
			FShaderCompiler::Set(MakeUnique<FShaderCompiler>(FString(CacheDir / "ShaderCache"), FString("brinefold")));
		ASSERT_TRUE(GetGlobalShaderMap(ERHIFeatureLevel::SM5));
		for (const char* Name : {"r.LUT.Volume", "r.LUT.UpdateEveryFrame", "r.LUT.Size", "r.Tonemapper.LuminanceOutput", "r.PostProcessing.PropagateAlpha"})
			Saved.emplace_back(Name, IConsoleManager::Get().FindConsoleVariable(Name)->GetString());
		SetCVar("r.LUT.Size", "32");
	}
	void TearDown() override
	{
		for (auto& [Name, Value] : Saved) SetCVar(Name.c_str(), *Value);
		State = FSceneViewState();
		Device.reset();
		FVulkanDevice::SetValidationMessageHook(nullptr);
		for (const std::string& M : Messages) ADD_FAILURE() << "validation: " << M;
	}
	static void SetCVar(const char* Name, const char* Value) { IConsoleManager::Get().FindConsoleVariable(Name)->Set(Value, ECVF_SetByCode); }

	// One frame of one view over a uniform HDR scene colour, with manual exposure 1 and no bloom.
	FSceneRenderStats RenderFrame(const TArray<FSceneViewExtensionRef>& Extensions, bool bCompute, FSceneViewState* ViewState,
	                              const std::vector<float>* SceneColorTexels = nullptr, FIntPoint Size = FIntPoint(16, 8),
	                              TArray<uint8>* OutPixels = nullptr)
	{
		FSceneViewFamilyContext Family(FSceneViewFamily::ConstructionValues(nullptr, FEngineShowFlags()));
		Family.ViewExtensions = Extensions;
		Family.bUseComputePostProcessing = bCompute;
		FSceneView::FInitOptions Options;
		Options.ViewFamily = &Family;
		Options.SceneViewStateInterface = ViewState;
		Options.ViewRect = FIntRect(FIntPoint::ZeroValue, Size);
		FViewInfo* View = new FViewInfo(Options);
		View->bUseComputePasses = bCompute;
		View->FinalPostProcessSettings = Settings;
		View->FinalPostProcessSettings.AutoExposureMethod = AEM_Manual;
		View->FinalPostProcessSettings.BloomIntensity = 0.0f;
		Family.Views.Add(View);

		std::vector<float> Texels = SceneColorTexels ? *SceneColorTexels : std::vector<float>((size_t)Size.X * Size.Y * 4, 0.18f);
		FTextureRHIRef Scene = Device->CreateTexture(FRHITextureDesc::Create2D(Size.X, Size.Y, PF_A32B32G32R32F, TexCreate_ShaderResource));
		Device->UploadTexture(Scene.Get(), Texels.data(), Texels.size() * 4);
		TRefCountPtr<IPooledRenderTarget> Output;
		FSceneRenderStats Stats;
		{
			FRHICommandList CmdList(*Device);
			FRDGBuilder GraphBuilder(CmdList);
			FRDGTextureRef SceneColor = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(Scene, "Scene"));
			FRDGTextureRef Out = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Size, PF_R8G8B8A8, FClearValueBinding::Black,
				TexCreate_UAV | TexCreate_RenderTargetable | TexCreate_ShaderResource), "Out");
			Stats = FSceneRenderer::RenderPostProcessing(GraphBuilder, *View, FScreenPassTexture(SceneColor),
			                                             FScreenPassRenderTarget(Out, FIntRect(FIntPoint::ZeroValue, Size), ERenderTargetLoadAction::ENoAction));
			GraphBuilder.QueueTextureExtraction(Out, &Output);
			GraphBuilder.Execute();
		}
		if (OutPixels) *OutPixels = Device->ReadbackTexture(Output->GetRHI());
		return Stats;
	}

	std::vector<float> ReadLUT(const TRefCountPtr<IPooledRenderTarget>& LUT)
	{
		TArray<uint8> Bytes = Device->ReadbackTexture(LUT->GetRHI());
		std::vector<float> Out(Bytes.size() / 2);
		for (size_t I = 0; I < Out.size(); ++I)
		{
			uint16 H;
			std::memcpy(&H, &Bytes[I * 2], 2);
			Out[I] = HalfToFloat(H);
		}
		return Out;
	}

	TUniquePtr<FVulkanDevice> Device;
	FPostProcessSettings Settings;
	FSceneViewState State;
	std::mutex Mutex;
	std::vector<std::string> Messages;
	std::vector<std::pair<std::string, FString>> Saved;
};

// The kept LUT is rebuilt only when its inputs change, when the view keeps
// none, or while r.LUT.UpdateEveryFrame is on.
TEST_F(FRendererPostProcessTest, LUTIsRebuiltOnlyWhenItsInputsChange)
{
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
	EXPECT_EQ(A->LUTCalls + B->LUTCalls, 1);
	EXPECT_EQ(A->TonemapCalls + B->TonemapCalls, 2);

	// Only the tone-mapper hook subscribed twice, the LUT hook once.
	B->bLUT = false;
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
	Settings.ColorSaturation = FVector4(0.8, 1.0, 1.2, 1.0);
	Settings.ColorGainHighlights = FVector4(1.0, 0.9, 0.8, 1.0);
	Settings.ColorOffsetShadows = FVector4(0.01, 0.0, 0.0, 0.0);
	Settings.FilmSlope = 0.8f;
	const int32 L = 16;
	SetCVar("r.LUT.Size", "16");
	for (const bool bVolume : {true, false})
		for (const bool bCompute : {true, false})
		{
			SetCVar("r.LUT.Volume", bVolume ? "1" : "0");
			FSceneViewState ViewState;
			RenderFrame({}, bCompute, &ViewState);
			ASSERT_TRUE(ViewState.CombinedLUT.IsValid());
			const std::vector<float> Texels = ReadLUT(ViewState.CombinedLUT);
			ASSERT_EQ(Texels.size(), (size_t)L * L * L * 4);
			const FReferenceLUT Reference(ViewState.LUTInputs);
			double MaxError = 0;
			for (int32 B = 0; B < L; ++B)
				for (int32 G = 0; G < L; ++G)
					for (int32 R = 0; R < L; ++R)
					{
						const size_t Index = bVolume ? ((size_t)B * L * L + (size_t)G * L + R) : ((size_t)G * L * L + (size_t)B * L + R);
						const double U[3] = {R / (L - 1.0), G / (L - 1.0), B / (L - 1.0)};
						double Expected[3];
						Reference.EvaluateCoordinate(U, Expected);
						for (int32 C = 0; C < 3; ++C) MaxError = std::max(MaxError, std::abs(Texels[Index * 4 + C] - Expected[C]));
					}
			EXPECT_LT(MaxError, 4e-3) << (bVolume ? "volume" : "2D") << (bCompute ? " compute" : " raster");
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
			for (int32 C = 0; C < 3; ++C) MaxError = std::max(MaxError, std::abs((int32)Pixels[P * 4 + C] - (int32)std::lround(std::clamp(Expected[C], 0.0, 1.0) * 255)));
			EXPECT_EQ(Pixels[P * 4 + 3], 255);
		}
		EXPECT_LE(MaxError, 3) << (bCompute ? "compute" : "raster");
		EXPECT_TRUE(ViewState.LuminanceHistory.IsValid()) << "the tone mapper leaves the luminance history";
	}
}

// Mapping polynomial through the three console variables, clamped to [-10, 10].
TEST(RendererColorMapping, MappingPolynomialFromTheColorConsoleVariables)
{
	struct FCase { const char* Min; const char* Mid; const char* Max; FVector3f Expected; };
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
		EXPECT_NEAR(EvaluateACESTonescale(P, 0.18f), 4.8f, 1e-3f) << Peak;
		EXPECT_NEAR(EvaluateACESTonescale(P, P.ACESMinMaxData.Z * 4.0f), Peak, Peak * 1e-4f) << Peak;
		// Inputs are clamped to the smallest normal half first, as in the reference transforms.
		if (P.ACESMinMaxData.X > 6.2e-5f)
			EXPECT_NEAR(EvaluateACESTonescale(P, P.ACESMinMaxData.X), P.ACESMinMaxData.Y, P.ACESMinMaxData.Y * 1e-3f) << Peak;
		float Last = 0;
		for (float X = 1e-4f; X < 1e4f; X *= 1.5f)
		{
			const float Y = EvaluateACESTonescale(P, X);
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
	EXPECT_EQ(W.bIsSRGB, 1u);
}
