/*
 * Gathers the inputs of tone mapping and adds the pass, in a compute or a raster form.
 * AddTonemapStage fills one parameter struct from the view, its settings and the results of
 * earlier passes, then gives it either to a view extension's callback or to AddTonemapPass. The
 * small query functions decide on sharpening, alpha, luminance output and local exposure. Settings
 * and textures are checked together, so a feature whose texture is absent is switched off while
 * its slot still gets a valid texture.
 */
#include "PostProcess/PostProcessTonemap.h"
#include "HAL/IConsoleManager.h"
#include "RHIStaticStates.h"
#include "RenderGraphUtils.h"
#include "SceneRendering.h"
#include "SceneViewFamily.h"
#include "CommonRenderResources.h"
#include "ScreenRendering.h"
#include <algorithm>

namespace
{
TAutoConsoleVariable<float> CVarTonemapperSharpen(TEXT("r.Tonemapper.Sharpen"), 0.0f,
	TEXT("Sharpening in the tone mapper, 0 to 10; negative uses the post-process settings' Sharpen."));
TAutoConsoleVariable<int32> CVarPropagateAlpha(TEXT("r.PostProcessing.PropagateAlpha"), 0,
	TEXT("Non-zero: the scene colour's alpha goes through post-processing into the output."));
TAutoConsoleVariable<int32> CVarLuminanceOutput(TEXT("r.Tonemapper.LuminanceOutput"), 1,
	TEXT("Non-zero: the tone mapper also writes the view's final luminance, kept as the view's luminance history."));
}

// Compute form of the tone mapper. RWOutputLuminance is bound only with the OUTPUT_LUMINANCE
// permutation, so other permutations must not touch it.
class FTonemapCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FTonemapCS);
	SHADER_USE_PARAMETER_STRUCT(FTonemapCS, FGlobalShader);
	class FGammaOnlyDim : SHADER_PERMUTATION_BOOL("GAMMA_ONLY");
	class FVolumeLUTDim : SHADER_PERMUTATION_BOOL("LUT_VOLUME");
	class FAlphaDim : SHADER_PERMUTATION_BOOL("OUTPUT_ALPHA");
	class FLuminanceDim : SHADER_PERMUTATION_BOOL("OUTPUT_LUMINANCE");
	using FPermutationDomain = TShaderPermutationDomain<FGammaOnlyDim, FVolumeLUTDim, FAlphaDim, FLuminanceDim>;
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_STRUCT_INCLUDE(FTonemapParameters, Tonemap)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, RWOutputTexture)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float>, RWOutputLuminance)
	END_SHADER_PARAMETER_STRUCT()
	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& P)
	{
		const FPermutationDomain V(P.PermutationId);
		// Gamma only reads no LUT: one LUT form is enough.
		return IsFeatureLevelSupported(P.Platform, ERHIFeatureLevel::SM5) && !(V.Get<FGammaOnlyDim>() && V.Get<FVolumeLUTDim>());
	}
};
IMPLEMENT_GLOBAL_SHADER(FTonemapCS, "/Engine/Private/PostProcessTonemap.usf", "TonemapCS", SF_Compute);

// Raster form, sharing the permutation domain of FTonemapCS so that one permutation value selects
// either shader. It has no feature level condition, so it also exists where the compute form isn't
// compiled.
class FTonemapPS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FTonemapPS);
	SHADER_USE_PARAMETER_STRUCT(FTonemapPS, FGlobalShader);
	using FPermutationDomain = FTonemapCS::FPermutationDomain;
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_STRUCT_INCLUDE(FTonemapParameters, Tonemap)
		RENDER_TARGET_BINDING_SLOTS()
	END_SHADER_PARAMETER_STRUCT()
	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& P)
	{
		const FPermutationDomain V(P.PermutationId);
		return !(V.Get<FTonemapCS::FGammaOnlyDim>() && V.Get<FTonemapCS::FVolumeLUTDim>());
	}
};
IMPLEMENT_GLOBAL_SHADER(FTonemapPS, "/Engine/Private/PostProcessTonemap.usf", "TonemapPS", SF_Pixel);

// A negative console value hands control to the settings, and the limit applies to both sources:
// with -1 and a setting of 12 the result is 10.
float GetTonemapperSharpen(const FPostProcessSettings& Settings)
{
	// Looked up once and kept in a static; later calls read the current value through the same
	// pointer.
	static IConsoleVariable* const CVar = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Tonemapper.Sharpen"));
	float Value = CVar ? CVar->GetFloat() : 0.0f;
	if (Value < 0.0f) Value = Settings.Sharpen;
	return std::max(std::min(Value, 10.0f), 0.0f);
}

bool IsAlphaPropagationEnabled()
{
	static IConsoleVariable* const CVar = IConsoleManager::Get().FindConsoleVariable(TEXT("r.PostProcessing.PropagateAlpha"));
	return CVar && CVar->GetBool();
}

// Decides whether the luminance texture gets created, which in turn selects the shader
// permutation. It reads the render thread's value of the console variable, so it must be called
// there.
bool ShouldOutputLuminance(const FViewInfo& View)
{
	if (View.bIsMultiViewEnabled || !View.Family || CVarLuminanceOutput.GetValueOnRenderThread() == 0) return false;
	// Only these three output formats are accepted; any other one disables the luminance output.
	const EDisplayOutputFormat Device = View.Family->GetOutputDevice();
	return Device == EDisplayOutputFormat::SDR_sRGB || Device == EDisplayOutputFormat::HDR_ACES_1000nit_ST2084 ||
		Device == EDisplayOutputFormat::HDR_ACES_2000nit_ST2084;
}

bool ShouldUseLocalExposure(const FPostProcessSettings& S)
{
	// A value of 1 is neutral for these three. The blurred luminance blend isn't tested, so
	// changing it alone doesn't turn local exposure on.
	return S.LocalExposureHighlightContrastScale != 1.0f || S.LocalExposureShadowContrastScale != 1.0f || S.LocalExposureDetailStrength != 1.0f;
}

// Adds the built-in tone mapping pass and returns the output target it was given. The permutation
// is worked out before the branch because both forms use it.
FScreenPassTexture AddTonemapPass(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FTonemapInputs& Inputs)
{
	FTonemapCS::FPermutationDomain Permutation;
	Permutation.Set<FTonemapCS::FGammaOnlyDim>(Inputs.bGammaOnly);
	// Gamma only rules out the volume LUT here because ShouldCompilePermutation drops that pair,
	// and asking for it would look up a shader that doesn't exist. A null LUT selects the
	// non-volume form.
	Permutation.Set<FTonemapCS::FVolumeLUTDim>(!Inputs.bGammaOnly && Inputs.TonemapParameters.ColorGradingLUT &&
	                                           Inputs.TonemapParameters.ColorGradingLUT->Desc.IsTexture3D());
	Permutation.Set<FTonemapCS::FAlphaDim>(IsAlphaPropagationEnabled());
	// Follows the texture itself and not the console variable, so the permutation and the bound
	// output always agree.
	Permutation.Set<FTonemapCS::FLuminanceDim>(Inputs.LuminanceTexture != nullptr);
	const FIntRect OutRect = Inputs.OutputViewport.Rect;

	if (Inputs.bUseCompute)
	{
		auto* P = GraphBuilder.AllocParameters<FTonemapCS::FParameters>();
		P->Tonemap = Inputs.TonemapParameters;
		P->RWOutputTexture = GraphBuilder.CreateUAV(Inputs.OutputTarget.Texture);
		if (Inputs.LuminanceTexture) P->RWOutputLuminance = GraphBuilder.CreateUAV(Inputs.LuminanceTexture);
		// The dispatch covers the output rect, not the whole texture; the shader gets the rect's
		// position from Output_ViewportMin.
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Tonemap %dx%d", OutRect.Width(), OutRect.Height()),
		                             TShaderMapRef<FTonemapCS>(View.ShaderMap, Permutation), P,
		                             FComputeShaderUtils::GetGroupCount(OutRect.Size(), FComputeShaderUtils::kGolden2DGroupSize));
	}
	else
	{
		auto* P = GraphBuilder.AllocParameters<FTonemapPS::FParameters>();
		P->Tonemap = Inputs.TonemapParameters;
		P->RenderTargets[0] = Inputs.OutputTarget.GetRenderTargetBinding();
		if (Inputs.LuminanceTexture) P->RenderTargets[1] = FRenderTargetBinding(Inputs.LuminanceTexture, ERenderTargetLoadAction::ELoad);
		TShaderMapRef<FScreenPassVS> VertexShader(View.ShaderMap);
		TShaderMapRef<FTonemapPS> PixelShader(View.ShaderMap, Permutation);
		// The lambda runs when the graph executes, after this function has returned, so it
		// captures copies and not Inputs. P belongs to the graph builder and lives until then.
		const FScreenPassViewInfo ViewInfo = View.GetScreenPassViewInfo();
		const FScreenPassTextureViewport OutputViewport = Inputs.OutputViewport;
		const FScreenPassTextureViewport InputViewport = Inputs.InputViewport;
		const bool bWriteAlpha = Inputs.bWriteAlphaChannel;
		GraphBuilder.AddPass(RDG_EVENT_NAME("Tonemap %dx%d (raster)", OutRect.Width(), OutRect.Height()), P, ERDGPassFlags::Raster,
			[P, VertexShader, PixelShader, ViewInfo, OutputViewport, InputViewport, bWriteAlpha](FRHICommandList& RHICmdList)
			{
				FGraphicsPipelineStateInitializer Init;
				// Puts the formats of the bound targets into the pipeline description, so it has
				// to come before the pipeline state is set.
				RHICmdList.ApplyCachedRenderTargets(Init);
				// The first mask is for the colour target, the second for luminance in slot 1.
				// With alpha writing off, the alpha already in the output is kept.
				Init.BlendState = bWriteAlpha ? TStaticBlendStateWriteMask<CW_RGBA, CW_RGBA>::GetRHI() : TStaticBlendStateWriteMask<CW_RGB, CW_RGBA>::GetRHI();
				Init.RasterizerState = TStaticRasterizerState<>::GetRHI();
				Init.DepthStencilState = TStaticDepthStencilState<false, CF_Always>::GetRHI();
				Init.BoundShaderState.VertexDeclarationRHI = GFilterVertexDeclaration.VertexDeclarationRHI;
				Init.BoundShaderState.VertexShaderRHI = VertexShader.GetVertexShader();
				Init.BoundShaderState.PixelShaderRHI = PixelShader.GetPixelShader();
				Init.PrimitiveType = PT_TriangleList;
				const FIntRect& R = OutputViewport.Rect;
				RHICmdList.SetViewport((float)R.Min.X, (float)R.Min.Y, 0, (float)R.Max.X, (float)R.Max.Y, 1);
				SetGraphicsPipelineState(RHICmdList, Init, 0);
				// Parameters go to the bound shader, so this must follow the pipeline state and
				// precede the draw.
				SetShaderParameters(RHICmdList, PixelShader, *P);
				DrawScreenPass(RHICmdList, ViewInfo, OutputViewport, InputViewport, VertexShader, EDRF_UseTesselatedIndexBuffer);
			});
	}
	return Inputs.OutputTarget;
}

// Prepares and adds the tone mapping of a view. Stage.Output and Stage.SceneColor must hold
// textures, since their descriptions are read. bOutFromExtension tells the caller whether a view
// extension supplied the result.
FScreenPassTexture AddTonemapStage(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FTonemapStageInputs& Stage, bool& bOutFromExtension)
{
	const FPostProcessSettings& Settings = View.FinalPostProcessSettings;
	FTonemapInputs Inputs;
	// Compute writes through a UAV, so an output created without that flag is drawn by the raster
	// form even if the view prefers compute.
	Inputs.bUseCompute = View.bUseComputePasses && EnumHasAnyFlags(Stage.Output.Texture->Desc.Flags, TexCreate_UAV);
	Inputs.OutputTarget = Stage.Output;
	Inputs.OutputViewport = MakeScreenPassViewport(Stage.Output);
	Inputs.InputViewport = MakeScreenPassViewport(Stage.SceneColor);
	Inputs.bLocalExposure = ShouldUseLocalExposure(Settings);
	Inputs.bWriteAlphaChannel = IsAlphaPropagationEnabled();
	Inputs.PostProcessSettings = Settings;
	Inputs.bGammaOnly = Stage.bGammaOnly || (View.Family && !View.Family->EngineShowFlags.PostProcessing);
	Inputs.bPassThrough = false;
	// Has the output's full extent, so both share the same pixel positions, and carries UAV and
	// render target flags because either form may write it.
	if (ShouldOutputLuminance(View))
		Inputs.LuminanceTexture = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Stage.Output.Texture->Desc.Extent, PF_R32_FLOAT, FClearValueBinding::Black,
			TexCreate_UAV | TexCreate_RenderTargetable | TexCreate_ShaderResource), "Final Luminance");

	FTonemapParameters& T = Inputs.TonemapParameters;
	T.WorkingColorSpace = GetWorkingColorSpaceUniformBuffer();
	if (View.Family) T.OutputDevice = GetTonemapperOutputDeviceParameters(*View.Family);
	// Reads the device set on the line above, so the order matters. Without a family the default
	// device parameters are used.
	T.ACESTonemapParameters = GetACESTonemapParameters((EDisplayOutputFormat)T.OutputDevice.OutputDevice);
	T.Input_ViewportMin = Inputs.InputViewport.Rect.Min;
	T.Input_ViewportMax = Inputs.InputViewport.Rect.Max;
	T.Input_ExtentInverse = FVector2f(1.0f / Inputs.InputViewport.Extent.X, 1.0f / Inputs.InputViewport.Extent.Y);
	T.Output_ViewportMin = Inputs.OutputViewport.Rect.Min;
	T.Output_ViewportMax = Inputs.OutputViewport.Rect.Max;
	T.Output_ExtentInverse = FVector2f(1.0f / Inputs.OutputViewport.Extent.X, 1.0f / Inputs.OutputViewport.Extent.Y);
	T.ColorTexture = Stage.SceneColor.Texture;
	T.ColorSampler = TStaticSamplerState<SF_Bilinear>::GetRHI();
	T.BloomTexture = Stage.Bloom;
	T.BloomSampler = TStaticSamplerState<SF_Bilinear>::GetRHI();
	T.BloomIntensity = View.Family && View.Family->EngineShowFlags.Bloom ? Settings.BloomIntensity : 0.0f;
	T.ColorGradingLUT = Stage.ColorGradingLUT;
	T.ColorGradingLUTSampler = TStaticSamplerState<SF_Bilinear>::GetRHI();
	// The height is the LUT's edge length both for a volume and for slices laid side by side: a 32
	// cube and a 1024x32 strip both give 32.
	T.LUTSize = Stage.ColorGradingLUT ? (float)Stage.ColorGradingLUT->Desc.Extent.Y : 0.0f;
	T.EyeAdaptationTexture = Stage.EyeAdaptation;
	// Without a grain texture the exposure texture fills the slot, and the zero intensity below
	// keeps it from showing as grain.
	T.FilmGrainTexture = View.FilmGrainTexture ? GraphBuilder.RegisterExternalTexture(View.FilmGrainTexture, "FilmGrain") : Stage.EyeAdaptation;
	T.FilmGrainIntensity = View.FilmGrainTexture ? Settings.FilmGrainIntensity : 0.0f;
	T.Sharpen = GetTonemapperSharpen(Settings);
	T.SceneFringeIntensity = Settings.SceneFringeIntensity;
	T.VignetteIntensity = Settings.VignetteIntensity;
	// The settings asked for local exposure earlier; now both textures must exist too. The mode
	// and the two texture slots below depend on this final value.
	Inputs.bLocalExposure = Inputs.bLocalExposure && Stage.LocalExposureGrid && Stage.BlurredLogLuminance;
	// 0 is off, 1 is Bilateral and 2 is any other method.
	T.LocalExposureMode = !Inputs.bLocalExposure ? 0u : Settings.LocalExposureMethod == ELocalExposureMethod::Bilateral ? 1u : 2u;
	T.LocalExposureParameters = FVector4f(Settings.LocalExposureHighlightContrastScale, Settings.LocalExposureShadowContrastScale,
	                                      Settings.LocalExposureDetailStrength, std::clamp(Settings.LocalExposureBlurredLuminanceBlend, 0.0f, 1.0f));
	T.LocalExposureGrid = Inputs.bLocalExposure ? Stage.LocalExposureGrid : Stage.EyeAdaptation;
	T.BlurredLogLuminance = Inputs.bLocalExposure ? Stage.BlurredLogLuminance : Stage.EyeAdaptation;
	T.FrameIndex = View.State ? View.State->FrameIndex : 0u;

	TArray<FTonemapPassCallback> Callbacks;
	// Extensions add their callbacks to the array here, before it is decided who does the tone
	// mapping.
	if (View.Family)
		for (const FSceneViewExtensionRef& Extension : View.Family->ViewExtensions) Extension->SubscribeToTonemapPass(View, Callbacks, true);

	FScreenPassTexture Result;
	// An extension takes over only if it is the sole subscriber and its callback is bound. With
	// none, or with two or more, the built-in pass runs and no callback is called.
	if (Callbacks.Num() == 1 && Callbacks[0].IsBound())
	{
		bOutFromExtension = true;
		Result = Callbacks[0].Execute(GraphBuilder, View, Inputs);
		// An invalid result is taken to mean that the callback wrote to the output target it was
		// given.
		if (!Result.IsValid()) Result = Inputs.OutputTarget;
	}
	else
	{
		bOutFromExtension = false;
		Result = AddTonemapPass(GraphBuilder, View, Inputs);
		// Luminance history is updated only by the built-in pass; after an extension the state
		// keeps its earlier history. The state is tested here because ShouldOutputLuminance
		// doesn't look at it.
		if (Inputs.LuminanceTexture && View.State)
		{
			// The rect is kept with the texture because the view may cover only part of it. It
			// changes at once, while the texture pointer is filled when the graph executes.
			View.State->LuminanceViewRectHistory = Inputs.OutputViewport.Rect;
			GraphBuilder.QueueTextureExtraction(Inputs.LuminanceTexture, &View.State->LuminanceHistory);
		}
	}
	return Result;
}
