/*
 * Adds the render graph passes that measure exposure, build the local exposure grid, make bloom,
 * copy a texture and lay the UI over an image. The functions only record work: they fill a
 * parameter struct allocated by the graph builder, add passes and hand back graph textures that
 * get their contents when the graph executes. The texture from AddExposurePass can be given to
 * AddLocalExposurePasses as its eye adaptation input. Exposure is the one result kept between
 * frames, through the view state; the order of dependent passes follows from which textures they
 * read and write.
 */
#include "PostProcess/PostProcessPasses.h"
#include "RHIStaticStates.h"
#include "RenderGraphUtils.h"
#include "SceneRendering.h"
#include "SceneViewFamily.h"
#include <algorithm>

// Inputs for working out one exposure texel from the scene colour and the previous result.
// bHasHistory must be checked before PreviousExposureTexture is used, because without history that
// slot holds the scene colour.
class FExposureCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FExposureCS);
	SHADER_USE_PARAMETER_STRUCT(FExposureCS, FGlobalShader);
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, SceneColorTexture)
		SHADER_PARAMETER_SAMPLER(SamplerState, SceneColorSampler)
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, PreviousExposureTexture)
		SHADER_PARAMETER(FIntPoint, ViewportMin)
		SHADER_PARAMETER(FIntPoint, ViewportMax)
		SHADER_PARAMETER(FVector2f, ExtentInverse)
		SHADER_PARAMETER(uint32, Method)
		SHADER_PARAMETER(uint32, bHasHistory)
		SHADER_PARAMETER(float, ExposureBias)
		SHADER_PARAMETER(float, MinBrightness)
		SHADER_PARAMETER(float, MaxBrightness)
		SHADER_PARAMETER(float, SpeedUp)
		SHADER_PARAMETER(float, SpeedDown)
		SHADER_PARAMETER(float, DeltaTime)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, RWExposure)
	END_SHADER_PARAMETER_STRUCT()
};
IMPLEMENT_GLOBAL_SHADER(FExposureCS, "/Engine/Private/PostProcessExposure.usf", "ExposureCS", SF_Compute);

// One shader serves the whole bloom chain, with Mode choosing the step: 0 reads the scene colour,
// 1 goes down from one level to the next, and 2 goes back up with a second image in AddTexture.
class FBloomCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FBloomCS);
	SHADER_USE_PARAMETER_STRUCT(FBloomCS, FGlobalShader);
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, InputTexture)
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, AddTexture)
		SHADER_PARAMETER_SAMPLER(SamplerState, InputSampler)
		SHADER_PARAMETER(FIntPoint, InputViewportMin)
		SHADER_PARAMETER(FIntPoint, InputViewportMax)
		SHADER_PARAMETER(FVector2f, InputExtentInverse)
		SHADER_PARAMETER(FIntPoint, OutputSize)
		SHADER_PARAMETER(float, Threshold)
		SHADER_PARAMETER(uint32, Mode)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, RWOutputTexture)
	END_SHADER_PARAMETER_STRUCT()
};
IMPLEMENT_GLOBAL_SHADER(FBloomCS, "/Engine/Private/PostProcessBloom.usf", "BloomCS", SF_Compute);

// GridSize counts cells, while the texture behind RWGrid is LocalExposureBins times wider, so a
// cell owns several texels.
class FLocalExposureGridCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FLocalExposureGridCS);
	SHADER_USE_PARAMETER_STRUCT(FLocalExposureGridCS, FGlobalShader);
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, SceneColorTexture)
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, EyeAdaptationTexture)
		SHADER_PARAMETER(FIntPoint, ViewportMin)
		SHADER_PARAMETER(FIntPoint, ViewportMax)
		SHADER_PARAMETER(FIntPoint, GridSize)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, RWGrid)
	END_SHADER_PARAMETER_STRUCT()
};
IMPLEMENT_GLOBAL_SHADER(FLocalExposureGridCS, "/Engine/Private/PostProcessLocalExposure.usf", "BuildGridCS", SF_Compute);

// Reduces the wide grid to a single float for each cell. GridSize is passed because the cell count
// can't be read straight from the width of GridTexture.
class FLocalExposureBlurCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FLocalExposureBlurCS);
	SHADER_USE_PARAMETER_STRUCT(FLocalExposureBlurCS, FGlobalShader);
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, GridTexture)
		SHADER_PARAMETER(FIntPoint, GridSize)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float>, RWBlurred)
	END_SHADER_PARAMETER_STRUCT()
};
IMPLEMENT_GLOBAL_SHADER(FLocalExposureBlurCS, "/Engine/Private/PostProcessLocalExposure.usf", "BlurCS", SF_Compute);

// Takes no sampler, offset or scale, so input and output are expected to line up texel for texel.
class FCopyCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FCopyCS);
	SHADER_USE_PARAMETER_STRUCT(FCopyCS, FGlobalShader);
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, InputTexture)
		SHADER_PARAMETER(FIntPoint, Size)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, RWOutputTexture)
	END_SHADER_PARAMETER_STRUCT()
};
IMPLEMENT_GLOBAL_SHADER(FCopyCS, "/Engine/Private/PostProcessCopy.usf", "CopyCS", SF_Compute);

// The image under the UI is bound only as RWOutputTexture, so blending with it has to read and
// write through the same UAV.
class FCompositeUICS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FCompositeUICS);
	SHADER_USE_PARAMETER_STRUCT(FCompositeUICS, FGlobalShader);
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, UITexture)
		SHADER_PARAMETER(FIntPoint, Size)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, RWOutputTexture)
	END_SHADER_PARAMETER_STRUCT()
};
IMPLEMENT_GLOBAL_SHADER(FCompositeUICS, "/Engine/Private/CompositeUI.usf", "CompositeUICS", SF_Compute);

// Holds nothing but render target slots, which is enough for a pass whose whole effect is its load
// action.
BEGIN_SHADER_PARAMETER_STRUCT(FClearParameters, )
	RENDER_TARGET_BINDING_SLOTS()
END_SHADER_PARAMETER_STRUCT()

FRDGTextureRef CreateBlackDummyTexture(FRDGBuilder& GraphBuilder)
{
	// One texel is enough for a constant colour. It must be render targetable because it is filled
	// by a clear and not by a shader.
	FRDGTextureRef Texture = GraphBuilder.CreateTexture(
		FRDGTextureDesc::Create2D(FIntPoint(1, 1), PF_FloatRGBA, FClearValueBinding::Black, TexCreate_RenderTargetable | TexCreate_ShaderResource), "Black");
	auto* P = GraphBuilder.AllocParameters<FClearParameters>();
	P->RenderTargets[0] = FRenderTargetBinding(Texture, ERenderTargetLoadAction::EClear);
	// The empty body is intended: EClear on the binding does the work when the render pass begins.
	// Without this pass the texture would be read before anything had written it.
	GraphBuilder.AddPass(RDG_EVENT_NAME("ClearBlack"), P, ERDGPassFlags::Raster, [](FRHICommandList&) {});
	return Texture;
}

// Returns a 1x1 texture with this frame's exposure and, if the view has a state, queues it as the
// history for the next frame.
FRDGTextureRef AddExposurePass(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FScreenPassTexture& SceneColor)
{
	const FPostProcessSettings& S = View.FinalPostProcessSettings;
	FRDGTextureRef Exposure = GraphBuilder.CreateTexture(
		FRDGTextureDesc::Create2D(FIntPoint(1, 1), PF_A32B32G32R32F, FClearValueBinding::Black, TexCreate_UAV | TexCreate_ShaderResource), "EyeAdaptation");
	auto* P = GraphBuilder.AllocParameters<FExposureCS::FParameters>();
	P->SceneColorTexture = SceneColor.Texture;
	P->SceneColorSampler = TStaticSamplerState<SF_Bilinear>::GetRHI();
	// History is absent on a view's first frame and for views without a state.
	const bool bHistory = View.State && View.State->EyeAdaptation.IsValid();
	// The slot is filled even without history, so that the shader parameter is never null;
	// bHasHistory tells the two cases apart.
	P->PreviousExposureTexture = bHistory ? GraphBuilder.RegisterExternalTexture(View.State->EyeAdaptation, "PreviousEyeAdaptation") : SceneColor.Texture;
	P->bHasHistory = bHistory ? 1u : 0u;
	P->ViewportMin = SceneColor.ViewRect.Min;
	P->ViewportMax = SceneColor.ViewRect.Max;
	// Uses the full texture extent, not the view rect, since sampling coordinates are relative to
	// the texture. A 960 wide view in a 1920 wide texture still needs 1/1920.
	P->ExtentInverse = FVector2f(1.0f / SceneColor.Texture->Desc.Extent.X, 1.0f / SceneColor.Texture->Desc.Extent.Y);
	const bool bAdapt = View.Family && View.Family->EngineShowFlags.EyeAdaptation;
	// With eye adaptation off, or no family, the method is forced to 2, the zero-based position of
	// AEM_Manual in the registered enum list.
	P->Method = bAdapt ? (uint32)S.AutoExposureMethod : 2u;
	P->ExposureBias = S.AutoExposureBias;
	// The floor keeps the lower limit above zero, so a setting of 0 becomes 0.0001.
	P->MinBrightness = std::max(1e-4f, S.AutoExposureMinBrightness);
	// Must follow the line above, as it compares with the clamped minimum. A minimum of 2 and a
	// maximum of 1 become 2 and 2, a fixed level and not an inverted range.
	P->MaxBrightness = std::max(P->MinBrightness, S.AutoExposureMaxBrightness);
	P->SpeedUp = S.AutoExposureSpeedUp;
	P->SpeedDown = S.AutoExposureSpeedDown;
	P->DeltaTime = View.Family ? View.Family->DeltaWorldTime : 0.0f;
	P->RWExposure = GraphBuilder.CreateUAV(Exposure);
	// A single group is enough because the output is one texel.
	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Exposure"), TShaderMapRef<FExposureCS>(View.ShaderMap), P, FIntVector(1, 1, 1));
	// The state's pointer is replaced when the graph executes, so the history registered above is
	// still last frame's texture.
	if (View.State) GraphBuilder.QueueTextureExtraction(Exposure, &View.State->EyeAdaptation);
	return Exposure;
}

// Adds two passes: the first sorts the view into a coarse grid using the exposure, the second
// turns that grid into blurred log luminance. Both textures are returned for the tone mapper.
FLocalExposureTextures AddLocalExposurePasses(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FScreenPassTexture& SceneColor,
                                              FRDGTextureRef EyeAdaptation)
{
	const FIntPoint ViewSize = SceneColor.ViewRect.Size();
	// Rounds up so that a partly covered cell at the right or bottom edge still gets an entry. If
	// the cell size were 64, a width of 1920 would give 30 cells and 1921 would give 31.
	const FIntPoint GridSize((ViewSize.X + LocalExposureCellSize - 1) / LocalExposureCellSize, (ViewSize.Y + LocalExposureCellSize - 1) / LocalExposureCellSize);
	FLocalExposureTextures Out;
	// The bins of a cell are spread along X, which is why only the width is multiplied.
	Out.Grid = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(GridSize.X * LocalExposureBins, GridSize.Y), PF_A32B32G32R32F,
		FClearValueBinding::Black, TexCreate_UAV | TexCreate_ShaderResource), "LocalExposureGrid");
	Out.BlurredLogLuminance = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(GridSize, PF_R32_FLOAT, FClearValueBinding::Black,
		TexCreate_UAV | TexCreate_ShaderResource), "BlurredLogLuminance");
	// Both passes share this count because both are dispatched over cells, not over the texels of
	// the wider grid texture.
	const FIntVector Groups = FComputeShaderUtils::GetGroupCount(GridSize, FComputeShaderUtils::kGolden2DGroupSize);

	auto* Grid = GraphBuilder.AllocParameters<FLocalExposureGridCS::FParameters>();
	Grid->SceneColorTexture = SceneColor.Texture;
	Grid->EyeAdaptationTexture = EyeAdaptation;
	Grid->ViewportMin = SceneColor.ViewRect.Min;
	Grid->ViewportMax = SceneColor.ViewRect.Max;
	Grid->GridSize = GridSize;
	Grid->RWGrid = GraphBuilder.CreateUAV(Out.Grid);
	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("LocalExposureGrid %dx%d", GridSize.X, GridSize.Y),
	                             TShaderMapRef<FLocalExposureGridCS>(View.ShaderMap), Grid, Groups);

	auto* Blur = GraphBuilder.AllocParameters<FLocalExposureBlurCS::FParameters>();
	// Reading the grid here is what makes the graph run the blur after the grid pass.
	Blur->GridTexture = Out.Grid;
	Blur->GridSize = GridSize;
	Blur->RWBlurred = GraphBuilder.CreateUAV(Out.BlurredLogLuminance);
	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("LocalExposureBlur %dx%d", GridSize.X, GridSize.Y),
	                             TShaderMapRef<FLocalExposureBlurCS>(View.ShaderMap), Blur, Groups);
	return Out;
}

// Builds a chain of ever smaller images, then merges it back up to half the view's size. When
// bloom is off it returns a black texel, so the caller has a valid texture to bind either way.
FRDGTextureRef AddBloomPasses(FRDGBuilder& GraphBuilder, const FViewInfo& View, const FScreenPassTexture& SceneColor)
{
	const FPostProcessSettings& S = View.FinalPostProcessSettings;
	if (!View.Family || !View.Family->EngineShowFlags.Bloom || !View.Family->EngineShowFlags.PostProcessing || S.BloomIntensity <= 0.0f)
		return CreateBlackDummyTexture(GraphBuilder);
	constexpr int32 NumLevels = 5;
	FRDGTextureRef Levels[NumLevels] = {};
	FIntPoint Sizes[NumLevels];
	// The first level is half the view rect, rounded up: 1921 becomes 961, so the last column
	// isn't lost.
	FIntPoint Size((SceneColor.ViewRect.Width() + 1) / 2, (SceneColor.ViewRect.Height() + 1) / 2);
	int32 Count = 0;
	// A 1920x1080 view gives 960x540, 480x270, 240x135, 120x68 and 60x34. Smaller views may stop
	// sooner, and Count then holds the number of levels made.
	for (; Count < NumLevels && Size.X >= 1 && Size.Y >= 1; ++Count)
	{
		Sizes[Count] = Size;
		Levels[Count] = GraphBuilder.CreateTexture(
			FRDGTextureDesc::Create2D(Size, PF_FloatRGBA, FClearValueBinding::Black, TexCreate_UAV | TexCreate_ShaderResource), "BloomDown");
		// Halving 1x1 gives 1x1 again, so the chain ends here. The break skips the loop's own
		// increment, hence the one by hand; without it this last level would not be counted.
		if (Size.X == 1 && Size.Y == 1) { ++Count; break; }
		Size = FIntPoint(std::max(1, (Size.X + 1) / 2), std::max(1, (Size.Y + 1) / 2));
	}
	TShaderMapRef<FBloomCS> Shader(View.ShaderMap);
	// Adds one bloom pass. Capturing by reference is fine because the lambda is called only while
	// this function runs.
	auto AddBloom = [&](FRDGTextureRef Input, FIntRect InputRect, FRDGTextureRef Add, FRDGTextureRef Output, FIntPoint OutSize, uint32 Mode)
	{
		auto* P = GraphBuilder.AllocParameters<FBloomCS::FParameters>();
		P->InputTexture = Input;
		// Steps without a second image bind the input twice, so the slot is never null.
		P->AddTexture = Add ? Add : Input;
		P->InputSampler = TStaticSamplerState<SF_Bilinear>::GetRHI();
		P->InputViewportMin = InputRect.Min;
		P->InputViewportMax = InputRect.Max;
		P->InputExtentInverse = FVector2f(1.0f / Input->Desc.Extent.X, 1.0f / Input->Desc.Extent.Y);
		P->OutputSize = OutSize;
		P->Threshold = S.BloomThreshold;
		P->Mode = Mode;
		P->RWOutputTexture = GraphBuilder.CreateUAV(Output);
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Bloom %dx%d", OutSize.X, OutSize.Y), Shader, P,
		                             FComputeShaderUtils::GetGroupCount(OutSize, FComputeShaderUtils::kGolden2DGroupSize));
	};
	// Only this step reads the scene colour, whose view rect may be just a part of its texture.
	// The levels after it fill their textures completely.
	AddBloom(SceneColor.Texture, SceneColor.ViewRect, nullptr, Levels[0], Sizes[0], 0);
	for (int32 I = 1; I < Count; ++I) AddBloom(Levels[I - 1], FIntRect(FIntPoint::ZeroValue, Sizes[I - 1]), nullptr, Levels[I], Sizes[I], 1);
	FRDGTextureRef Current = Levels[Count - 1];
	// With five levels this runs for 3, 2, 1 and 0, starting from the smallest image. With one
	// level it doesn't run, and that level is the result.
	for (int32 I = Count - 2; I >= 0; --I)
	{
		// A new texture is needed because Levels[I] is an input of the same pass and can't be its
		// output as well.
		FRDGTextureRef Up = GraphBuilder.CreateTexture(
			FRDGTextureDesc::Create2D(Sizes[I], PF_FloatRGBA, FClearValueBinding::Black, TexCreate_UAV | TexCreate_ShaderResource), "BloomUp");
		AddBloom(Current, FIntRect(FIntPoint::ZeroValue, Current->Desc.Extent), Levels[I], Up, Sizes[I], 2);
		Current = Up;
	}
	return Current;
}

void AddCopyPass(FRDGBuilder& GraphBuilder, FGlobalShaderMap* ShaderMap, FRDGTextureRef Input, FRDGTextureRef Output)
{
	auto* P = GraphBuilder.AllocParameters<FCopyCS::FParameters>();
	P->InputTexture = Input;
	// The output's extent sets the copied area, so the input must be at least that large for each
	// texel to have a source.
	P->Size = Output->Desc.Extent;
	P->RWOutputTexture = GraphBuilder.CreateUAV(Output);
	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Copy %dx%d", P->Size.X, P->Size.Y), TShaderMapRef<FCopyCS>(ShaderMap), P,
	                             FComputeShaderUtils::GetGroupCount(P->Size, FComputeShaderUtils::kGolden2DGroupSize));
}

// Changes Output in place, so it has to be added after the passes that draw the image beneath the
// UI.
void AddCompositeUIPass(FRDGBuilder& GraphBuilder, FGlobalShaderMap* ShaderMap, FRDGTextureRef UITexture, FRDGTextureRef Output)
{
	auto* P = GraphBuilder.AllocParameters<FCompositeUICS::FParameters>();
	P->UITexture = UITexture;
	P->Size = Output->Desc.Extent;
	P->RWOutputTexture = GraphBuilder.CreateUAV(Output);
	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("UI"), TShaderMapRef<FCompositeUICS>(ShaderMap), P,
	                             FComputeShaderUtils::GetGroupCount(P->Size, FComputeShaderUtils::kGolden2DGroupSize));
}
