/*
 * Bakes a view's grading, film curve and output transform into one lookup texture, and rebuilds it
 * when something it depends on changes. AddColorGradingLUTStage is the entry: it reads the texture
 * form and the inputs, compares them with those stored in the view state, then returns the kept
 * texture, lets a single extension build one, or adds the engine's own pass. FCombineLUTInputs is
 * both the cache key and the source of the shader parameters, so a setting that affects the LUT
 * has to pass through it. Compute and raster variants share the same parameter structs and shader
 * file.
 */
#include "PostProcess/PostProcessCombineLUTs.h"
#include "HAL/IConsoleManager.h"
#include "RHIStaticStates.h"
#include "RenderGraphUtils.h"
#include "SceneRendering.h"
#include "SceneViewFamily.h"
#include "CommonRenderResources.h"
#include "ScreenRendering.h"
#include "VolumeRendering.h"
#include "ColorManagement/ColorGamuts.h"
#include <algorithm>
#include <cstring>

namespace
{
// Clamped to 2..256 by GetCombineLUTForm. The default 32 gives 32768 texels, laid out as 32 x 32 x
// 32 or as 1024 x 32.
TAutoConsoleVariable<int32> CVarLUTSize(TEXT("r.LUT.Size"), 32, TEXT("Edge length of the colour-grading LUT in texels."));
TAutoConsoleVariable<int32> CVarLUTVolume(TEXT("r.LUT.Volume"), 1,
	TEXT("1: the colour-grading LUT is a volume texture L x L x L; 0: a 2D texture (L*L) x L."));
TAutoConsoleVariable<int32> CVarLUTUpdateEveryFrame(TEXT("r.LUT.UpdateEveryFrame"), 0,
	TEXT("Non-zero: rebuild every view's colour-grading LUT every frame, even when its inputs have not changed."));
// This and the next two are read by name in GetMappingPolynomial, so renaming one means changing
// the lookup there as well.
TAutoConsoleVariable<float> CVarColorMin(TEXT("r.Color.Min"), 0.0f, TEXT("Display value the mapping polynomial gives black."));
TAutoConsoleVariable<float> CVarColorMid(TEXT("r.Color.Mid"), 0.5f, TEXT("Display value the mapping polynomial gives mid-range."));
TAutoConsoleVariable<float> CVarColorMax(TEXT("r.Color.Max"), 1.0f, TEXT("Display value the mapping polynomial gives white."));

FVector4f ToFloat4(const FVector4& V) { return FVector4f((float)V.X, (float)V.Y, (float)V.Z, (float)V.W); }
}

// Compute variant, writing the LUT through a UAV. FVolumeDim sets LUT_VOLUME and so selects
// between the volume and the flat layout; AddCombineLUTPass picks it from the texture itself.
class FCombineLUTsCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FCombineLUTsCS);
	SHADER_USE_PARAMETER_STRUCT(FCombineLUTsCS, FGlobalShader);
	class FVolumeDim : SHADER_PERMUTATION_BOOL("LUT_VOLUME");
	using FPermutationDomain = TShaderPermutationDomain<FVolumeDim>;
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_STRUCT_INCLUDE(FCombineLUTParameters, LUT)
		SHADER_PARAMETER_STRUCT_INCLUDE(FCombineLUTMatrices, Matrices)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, RWOutputTexture)
	END_SHADER_PARAMETER_STRUCT()
	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& P)
	{
		return IsFeatureLevelSupported(P.Platform, ERHIFeatureLevel::SM5);
	}
};
IMPLEMENT_GLOBAL_SHADER(FCombineLUTsCS, "/Engine/Private/PostProcessCombineLUTs.usf", "CombineLUTsCS", SF_Compute);

// Raster variant for views that do not use compute passes. It has the same LUT and Matrices blocks
// as the compute shader, but writes through a render target slot in place of a UAV.
class FCombineLUTsPS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FCombineLUTsPS);
	SHADER_USE_PARAMETER_STRUCT(FCombineLUTsPS, FGlobalShader);
	class FVolumeDim : SHADER_PERMUTATION_BOOL("LUT_VOLUME");
	using FPermutationDomain = TShaderPermutationDomain<FVolumeDim>;
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_STRUCT_INCLUDE(FCombineLUTParameters, LUT)
		SHADER_PARAMETER_STRUCT_INCLUDE(FCombineLUTMatrices, Matrices)
		RENDER_TARGET_BINDING_SLOTS()
	END_SHADER_PARAMETER_STRUCT()
};
IMPLEMENT_GLOBAL_SHADER(FCombineLUTsPS, "/Engine/Private/PostProcessCombineLUTs.usf", "CombineLUTsPS", SF_Pixel);

// Decides whether a kept LUT can be used again. A new field that influences the LUT must be
// compared here too, or changing it would leave a stale texture in use. Floats are compared
// exactly, so the smallest change rebuilds, and a NaN, which never equals itself, rebuilds each
// frame.
bool FCombineLUTInputs::operator==(const FCombineLUTInputs& O) const
{
	auto Same4 = [](const FVector4f& A, const FVector4f& B) { return A.X == B.X && A.Y == B.Y && A.Z == B.Z && A.W == B.W; };
	auto SameColor = [](const FLinearColor& A, const FLinearColor& B) { return A.R == B.R && A.G == B.G && A.B == B.B && A.A == B.A; };
	// Five controls (saturation, contrast, gamma, gain, offset) for four ranges: overall, shadows,
	// midtones and highlights.
	for (int32 I = 0; I < 20; ++I)
		if (!Same4(Grading[I], O.Grading[I])) return false;
	return LUTSize == O.LUTSize && bVolume == O.bVolume && bCompute == O.bCompute && bFromExtension == O.bFromExtension &&
		SameColor(ColorScale, O.ColorScale) && SameColor(OverlayColor, O.OverlayColor) &&
		ColorCorrectionShadowsMax == O.ColorCorrectionShadowsMax && ColorCorrectionHighlightsMin == O.ColorCorrectionHighlightsMin &&
		ColorCorrectionHighlightsMax == O.ColorCorrectionHighlightsMax && WhiteTemp == O.WhiteTemp && WhiteTint == O.WhiteTint &&
		bIsTemperatureWhiteBalance == O.bIsTemperatureWhiteBalance && BlueCorrection == O.BlueCorrection && ExpandGamut == O.ExpandGamut &&
		ToneCurveAmount == O.ToneCurveAmount && FilmSlope == O.FilmSlope && FilmToe == O.FilmToe && FilmShoulder == O.FilmShoulder &&
		FilmBlackClip == O.FilmBlackClip && FilmWhiteClip == O.FilmWhiteClip && Same4(MappingPolynomial, O.MappingPolynomial) &&
		OutputDevice == O.OutputDevice && OutputGamut == O.OutputGamut && OutputMaxLuminance == O.OutputMaxLuminance &&
		Same4(InverseGamma, O.InverseGamma) && ACESGamutCompression == O.ACESGamutCompression;
}

// Works the matrices out anew for each LUT pass that is added, which is rare while the LUT is
// kept. Just the last two depend on OutputGamut.
FCombineLUTMatrices GetCombineLUTMatrices(EDisplayColorGamut OutputGamut)
{
	using namespace ColorGamuts;
	const FMatrix3 Blue = GetBlueCorrectionAP1();
	FCombineLUTMatrices M;
	M.BlueCorrectAP1 = Blue.ToShader();
	M.BlueCorrectInverseAP1 = Blue.Inverse().ToShader();
	M.ExpandGamutAP1 = GetExpandGamutAP1().ToShader();
	M.AP1ToOutputGamut = RGBToRGB(AP1, GetPrimaries(OutputGamut)).ToShader();
	// For an sRGB output this is the identity, apart from rounding.
	M.OutputGamutToSRGB = RGBToRGB(GetPrimaries(OutputGamut), SRGB).ToShader();
	return M;
}

FCombineLUTForm GetCombineLUTForm(const FViewInfo& View)
{
	FCombineLUTForm Form;
	// A console value of 1000 becomes 256, and 0 or a negative one becomes 2.
	Form.Size = std::clamp(CVarLUTSize.GetValueOnRenderThread(), 2, 256);
	Form.bVolume = CVarLUTVolume.GetValueOnRenderThread() != 0;
	Form.bCompute = View.bUseComputePasses;
	return Form;
}

// Finds A, B and C so that A*x*x + B*x + C gives Min at 0, Mid at 0.5 and Max at 1. The defaults
// 0, 0.5, 1 give (0, 1, 0), which leaves x unchanged; 0, 0.25, 1 give (1, 0, 0), which is x
// squared.
FVector3f GetMappingPolynomial()
{
	// The lookups run once, on the first call; the values are read again on each call, so console
	// changes still take effect.
	static IConsoleVariable* const Min = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Color.Min"));
	static IConsoleVariable* const Mid = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Color.Mid"));
	static IConsoleVariable* const Max = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Color.Max"));
	const float MinV = std::max(std::min(Min->GetFloat(), 10.0f), -10.0f);
	const float MidV = std::max(std::min(Mid->GetFloat(), 10.0f), -10.0f);
	const float MaxV = std::max(std::min(Max->GetFloat(), 10.0f), -10.0f);
	const float C = MinV;
	const float B = (4.0f * MidV - 3.0f * C) - MaxV;
	const float A = (MaxV - C) - B;
	return FVector3f(A, B, C);
}

// Copies what the LUT depends on into a plain value that can be stored and compared. The form and
// bFromExtension belong to it, so switching between compute and raster, or between the engine's
// pass and an extension, also forces a rebuild.
FCombineLUTInputs GetCombineLUTInputs(const FViewInfo& View, const FCombineLUTForm& Form, bool bFromExtension)
{
	const FPostProcessSettings& S = View.FinalPostProcessSettings;
	FCombineLUTInputs In;
	In.LUTSize = Form.Size;
	In.bVolume = Form.bVolume;
	In.bCompute = Form.bCompute;
	In.bFromExtension = bFromExtension;
	In.ColorScale = View.ColorScale;
	In.OverlayColor = View.OverlayColor;
	// The order must match the table in FillCombineLUTParameters, because the two are joined by
	// index alone.
	const FVector4* Grading[20] = {
		&S.ColorSaturation, &S.ColorContrast, &S.ColorGamma, &S.ColorGain, &S.ColorOffset,
		&S.ColorSaturationShadows, &S.ColorContrastShadows, &S.ColorGammaShadows, &S.ColorGainShadows, &S.ColorOffsetShadows,
		&S.ColorSaturationMidtones, &S.ColorContrastMidtones, &S.ColorGammaMidtones, &S.ColorGainMidtones, &S.ColorOffsetMidtones,
		&S.ColorSaturationHighlights, &S.ColorContrastHighlights, &S.ColorGammaHighlights, &S.ColorGainHighlights, &S.ColorOffsetHighlights};
	for (int32 I = 0; I < 20; ++I) In.Grading[I] = ToFloat4(*Grading[I]);
	In.ColorCorrectionShadowsMax = S.ColorCorrectionShadowsMax;
	In.ColorCorrectionHighlightsMin = S.ColorCorrectionHighlightsMin;
	In.ColorCorrectionHighlightsMax = S.ColorCorrectionHighlightsMax;
	In.WhiteTemp = S.WhiteTemp;
	In.WhiteTint = S.WhiteTint;
	In.bIsTemperatureWhiteBalance = S.TemperatureType == TEMP_WhiteBalance ? 1u : 0u;
	In.BlueCorrection = S.BlueCorrection;
	In.ExpandGamut = S.ExpandGamut;
	In.ToneCurveAmount = S.ToneCurveAmount;
	In.FilmSlope = S.FilmSlope;
	In.FilmToe = S.FilmToe;
	In.FilmShoulder = S.FilmShoulder;
	In.FilmBlackClip = S.FilmBlackClip;
	In.FilmWhiteClip = S.FilmWhiteClip;
	const FVector3f Poly = GetMappingPolynomial();
	// The unused W is set to zero so that the four-component comparison stays stable; InverseGamma
	// below does the same.
	In.MappingPolynomial = FVector4f(Poly.X, Poly.Y, Poly.Z, 0.0f);
	static IConsoleVariable* const GamutCompression = IConsoleManager::Get().FindConsoleVariable(TEXT("r.HDR.Aces.GamutCompression"));
	// This variable is not defined alongside the others above, so a failed lookup is allowed for
	// and counts as 0, no compression.
	In.ACESGamutCompression = GamutCompression ? std::clamp(GamutCompression->GetFloat(), 0.0f, 1.0f) : 0.0f;
	// Without a family the output fields keep the defaults of FCombineLUTInputs.
	if (View.Family)
	{
		const FTonemapperOutputDeviceParameters Device = GetTonemapperOutputDeviceParameters(*View.Family);
		In.OutputDevice = Device.OutputDevice;
		In.OutputGamut = Device.OutputGamut;
		In.OutputMaxLuminance = Device.OutputMaxLuminance;
		In.InverseGamma = FVector4f(Device.InverseGamma.X, Device.InverseGamma.Y, Device.InverseGamma.Z, 0.0f);
	}
	return In;
}

// Unpacks the stored inputs into the shader's layout. It reads the settings from In and not from
// the view, so the LUT is built from the same values that are later compared.
void FillCombineLUTParameters(const FCombineLUTInputs& In, FCombineLUTParameters& Out)
{
	Out.WorkingColorSpace = GetWorkingColorSpaceUniformBuffer();
	Out.ACESTonemapParameters = GetACESTonemapParameters((EDisplayOutputFormat)In.OutputDevice);
	// Must follow the line above, which assigns the whole struct and would otherwise overwrite
	// this value.
	Out.ACESTonemapParameters.ACESGamutCompression = In.ACESGamutCompression;
	Out.LUTSize = (float)In.LUTSize;
	Out.OverlayColor = FVector4f(In.OverlayColor.R, In.OverlayColor.G, In.OverlayColor.B, In.OverlayColor.A);
	Out.ColorScale = FVector3f(In.ColorScale.R, In.ColorScale.G, In.ColorScale.B);
	FVector4f* Grading[20] = {
		&Out.ColorSaturation, &Out.ColorContrast, &Out.ColorGamma, &Out.ColorGain, &Out.ColorOffset,
		&Out.ColorSaturationShadows, &Out.ColorContrastShadows, &Out.ColorGammaShadows, &Out.ColorGainShadows, &Out.ColorOffsetShadows,
		&Out.ColorSaturationMidtones, &Out.ColorContrastMidtones, &Out.ColorGammaMidtones, &Out.ColorGainMidtones, &Out.ColorOffsetMidtones,
		&Out.ColorSaturationHighlights, &Out.ColorContrastHighlights, &Out.ColorGammaHighlights, &Out.ColorGainHighlights, &Out.ColorOffsetHighlights};
	for (int32 I = 0; I < 20; ++I) *Grading[I] = In.Grading[I];
	Out.ColorCorrectionShadowsMax = In.ColorCorrectionShadowsMax;
	Out.ColorCorrectionHighlightsMin = In.ColorCorrectionHighlightsMin;
	Out.ColorCorrectionHighlightsMax = In.ColorCorrectionHighlightsMax;
	Out.WhiteTemp = In.WhiteTemp;
	Out.WhiteTint = In.WhiteTint;
	Out.BlueCorrection = In.BlueCorrection;
	Out.ExpandGamut = In.ExpandGamut;
	Out.ToneCurveAmount = In.ToneCurveAmount;
	Out.FilmSlope = In.FilmSlope;
	Out.FilmToe = In.FilmToe;
	Out.FilmShoulder = In.FilmShoulder;
	Out.FilmBlackClip = In.FilmBlackClip;
	Out.FilmWhiteClip = In.FilmWhiteClip;
	Out.bIsTemperatureWhiteBalance = In.bIsTemperatureWhiteBalance;
	Out.MappingPolynomial = FVector3f(In.MappingPolynomial.X, In.MappingPolynomial.Y, In.MappingPolynomial.Z);
	Out.OutputDevice.InverseGamma = FVector3f(In.InverseGamma.X, In.InverseGamma.Y, In.InverseGamma.Z);
	Out.OutputDevice.OutputDevice = In.OutputDevice;
	Out.OutputDevice.OutputGamut = In.OutputGamut;
	Out.OutputDevice.OutputMaxLuminance = In.OutputMaxLuminance;
}

FRDGTextureDesc GetCombineLUTTextureDesc(const FCombineLUTForm& Form)
{
	// The usage flag also tells AddCombineLUTPass which variant to run: a UAV texture is written
	// by compute, a render target by raster.
	const ETextureCreateFlags Usage = (Form.bCompute ? TexCreate_UAV : TexCreate_RenderTargetable) | TexCreate_ShaderResource;
	const int32 L = Form.Size;
	// Both layouts hold the same number of texels. The flat one places the L slices side by side,
	// so L = 32 is 1024 wide and 32 high.
	return Form.bVolume ? FRDGTextureDesc::Create3D(FIntVector(L, L, L), PF_FloatRGBA, FClearValueBinding::Black, Usage)
	                    : FRDGTextureDesc::Create2D(FIntPoint(L * L, L), PF_FloatRGBA, FClearValueBinding::Black, Usage);
}

// Adds the engine's own pass. Layout, size and variant are taken from the texture, not from
// Inputs, so they fit whatever texture is passed.
void AddCombineLUTPass(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FCombineLUTInputs& Inputs, FRDGTextureRef Texture)
{
	const bool bVolume = Texture->Desc.IsTexture3D();
	// The height is L in both layouts, while the width is L * L in the flat one.
	const int32 L = Texture->Desc.Extent.Y;
	const bool bCompute = EnumHasAnyFlags(Texture->Desc.Flags, TexCreate_UAV);
	if (bCompute)
	{
		auto* P = GraphBuilder.AllocParameters<FCombineLUTsCS::FParameters>();
		FillCombineLUTParameters(Inputs, P->LUT);
		// Replaces the size that FillCombineLUTParameters took from Inputs, so the shader's size
		// agrees with the actual texture.
		P->LUT.LUTSize = (float)L;
		P->Matrices = GetCombineLUTMatrices((EDisplayColorGamut)Inputs.OutputGamut);
		P->RWOutputTexture = GraphBuilder.CreateUAV(Texture);
		FCombineLUTsCS::FPermutationDomain Permutation;
		Permutation.Set<FCombineLUTsCS::FVolumeDim>(bVolume);
		// One group covers 8 texels along each axis, rounded up: L = 32 needs 4 x 4 x 4 groups as
		// a volume and 128 x 4 as a flat texture.
		const FIntVector Groups = bVolume ? FComputeShaderUtils::GetGroupCount(FIntVector(L, L, L), 8)
		                                  : FComputeShaderUtils::GetGroupCount(FIntPoint(L * L, L), 8);
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("CombineLUTs %dx%dx%d", L, L, L), TShaderMapRef<FCombineLUTsCS>(View.ShaderMap, Permutation), P,
		                             Groups);
		return;
	}
	auto* P = GraphBuilder.AllocParameters<FCombineLUTsPS::FParameters>();
	FillCombineLUTParameters(Inputs, P->LUT);
	P->LUT.LUTSize = (float)L;
	P->Matrices = GetCombineLUTMatrices((EDisplayColorGamut)Inputs.OutputGamut);
	// The old content need not be loaded, since the draw covers the whole target. The -1 selects
	// no single slice, so the geometry shader can send its output to any slice of the volume.
	P->RenderTargets[0] = FRenderTargetBinding(Texture, ERenderTargetLoadAction::ENoAction, 0, -1);
	FCombineLUTsPS::FPermutationDomain Permutation;
	Permutation.Set<FCombineLUTsPS::FVolumeDim>(bVolume);
	TShaderMapRef<FCombineLUTsPS> PixelShader(View.ShaderMap, Permutation);
	// Copied to a local because the pass lambda runs later, in Execute. It captures by value and
	// does not hold on to the View reference; P is allocated from the graph and lives until then.
	FGlobalShaderMap* ShaderMap = View.ShaderMap;
	GraphBuilder.AddPass(RDG_EVENT_NAME("CombineLUTs %dx%dx%d (raster)", L, L, L), P, ERDGPassFlags::Raster,
		[P, PixelShader, ShaderMap, bVolume, L](FRHICommandList& RHICmdList)
		{
			FGraphicsPipelineStateInitializer Init;
			RHICmdList.ApplyCachedRenderTargets(Init);
			Init.BlendState = TStaticBlendState<>::GetRHI();
			Init.RasterizerState = TStaticRasterizerState<>::GetRHI();
			Init.DepthStencilState = TStaticDepthStencilState<false, CF_Always>::GetRHI();
			Init.BoundShaderState.PixelShaderRHI = PixelShader.GetPixelShader();
			if (bVolume)
			{
				TShaderMapRef<FWriteToSliceVS> VertexShader(ShaderMap);
				TShaderMapRef<FWriteToSliceGS> GeometryShader(ShaderMap);
				Init.BoundShaderState.VertexDeclarationRHI = GScreenVertexDeclaration.VertexDeclarationRHI;
				Init.BoundShaderState.VertexShaderRHI = VertexShader.GetVertexShader();
				Init.BoundShaderState.GeometryShaderRHI = GeometryShader.GetGeometryShader();
				Init.PrimitiveType = PT_TriangleStrip;
				SetGraphicsPipelineState(RHICmdList, Init, 0);
				// The bounds span all L slices; RasterizeToVolumeTexture draws a quad for each,
				// and the geometry shader routes it to its layer.
				const FVolumeBounds Bounds(L);
				VertexShader->SetParameters(RHICmdList, Bounds, FIntVector(L, L, L));
				SetShaderParameters(RHICmdList, PixelShader, *P);
				RasterizeToVolumeTexture(RHICmdList, Bounds);
			}
			else
			{
				TShaderMapRef<FScreenPassVS> VertexShader(ShaderMap);
				Init.BoundShaderState.VertexDeclarationRHI = GFilterVertexDeclaration.VertexDeclarationRHI;
				Init.BoundShaderState.VertexShaderRHI = VertexShader.GetVertexShader();
				Init.PrimitiveType = PT_TriangleList;
				SetGraphicsPipelineState(RHICmdList, Init, 0);
				SetShaderParameters(RHICmdList, PixelShader, *P);
				// The flat layout needs a single rectangle over the whole L * L by L target, and
				// no geometry shader.
				const int32 W = L * L;
				RHICmdList.SetViewport(0, 0, 0, (float)W, (float)L, 1);
				DrawRectangle(RHICmdList, 0, 0, (float)W, (float)L, 0, 0, (float)W, (float)L, FIntPoint(W, L), FIntPoint(W, L), VertexShader,
				              EDRF_UseTriangleOptimization);
			}
		});
}

// Returns the LUT for this view and reports in OutSource where it came from. A view without state
// has nowhere to keep a LUT and builds one on each call.
FRDGTextureRef AddColorGradingLUTStage(FRDGBuilder& GraphBuilder, const FViewInfo& View, ELUTSource& OutSource)
{
	TArray<FCombineLUTsPassCallback> Callbacks;
	if (View.Family)
		for (const FSceneViewExtensionRef& Extension : View.Family->ViewExtensions) Extension->SubscribeToCombineLUTsPass(View, Callbacks, true);
	// An extension is used only when exactly one callback was subscribed. With none, or with two
	// or more competing, the engine's own pass runs.
	const bool bUseExtension = Callbacks.Num() == 1 && Callbacks[0].IsBound();
	const FCombineLUTForm Form = GetCombineLUTForm(View);
	const FCombineLUTInputs Inputs = GetCombineLUTInputs(View, Form, bUseExtension);
	FSceneViewState* State = View.State;

	// Rebuilds when there is no usable kept LUT, when an input differs, or when the console
	// variable forces it.
	const bool bRebuild = !State || !State->HasKeptLUT() || State->LUTInputs != Inputs || CVarLUTUpdateEveryFrame.GetValueOnRenderThread() != 0;
	if (!bRebuild)
	{
		// On this path an extension's callback is not run either: its earlier result is used until
		// the inputs change.
		OutSource = ELUTSource::Kept;
		return GraphBuilder.RegisterExternalTexture(State->CombinedLUT, "CombinedLUT");
	}

	const FRDGTextureDesc Desc = GetCombineLUTTextureDesc(Form);
	FRDGTextureRef Texture;
	// If the stored texture still has the right shape and flags, it is rewritten in place; after a
	// change of size or layout a new one is created.
	if (State && State->CombinedLUT && FRDGTextureDesc::FromRHI(State->CombinedLUT->GetDesc()).IsCompatible(Desc))
		Texture = GraphBuilder.RegisterExternalTexture(State->CombinedLUT, "CombinedLUT");
	else
		Texture = GraphBuilder.CreateTexture(Desc, "CombinedLUT");

	FRDGTextureRef Result = Texture;
	if (bUseExtension)
	{
		Result = Callbacks[0].Execute(GraphBuilder, View, Texture);
		// The callback may return a texture of its own. A null result falls back to the one it was
		// offered.
		if (!Result) Result = Texture;
		OutSource = ELUTSource::Extension;
	}
	else
	{
		AddCombineLUTPass(GraphBuilder, View, Inputs, Texture);
		OutSource = ELUTSource::Own;
	}
	if (State)
	{
		// Extraction stores the result in the state when the graph executes. It is skipped when
		// the texture was registered from the state and returned unchanged, as CombinedLUT then
		// already refers to it.
		if (!Result->IsExternal() || Result != Texture) GraphBuilder.QueueTextureExtraction(Result, &State->CombinedLUT);
		// Recorded while the graph is still being built, so the caller must go on to execute it:
		// the next frame takes the texture to hold a LUT for these inputs.
		State->LUTInputs = Inputs;
		State->bValidLUT = true;
	}
	return Result;
}
