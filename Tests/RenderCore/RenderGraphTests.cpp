/*
 * These tests build render graphs and check what the graph works out by itself: barriers, texture
 * lifetimes, GPU timings and the refusal of bad input. Each follows the same path: create or
 * register textures, allocate parameters, add passes, queue extractions, execute, then read the
 * extracted texture back. Pass lambdas run during execution and not when they are added, so they
 * capture values and graph-allocated parameters. The shader map, the compiler and the render
 * target pool are shared between tests, which is why pool counts are taken relative to a baseline.
 */
#include "RenderCoreTestFixture.h"
#include "GlobalShaderTestTypes.h"
#include "EngineTrace.h"
#include "LogCapture.h"
#include "RHIStaticStates.h"
#include "ScreenRendering.h"
#include "ShaderCompilingManager.h"
#include "TestTempDir.h"
#include "VolumeRendering.h"
#include "Misc/CommandLine.h"
#include <cmath>

class FRenderGraphTest : public FRenderCoreTest
{
protected:
	// The compiler is replaced only when its cache directory is not this fixture's, so tests that
	// follow one another keep it. The check for a fatal failure is needed because an assertion in
	// the base SetUp does not end this function.
	void SetUp() override
	{
		FRenderCoreTest::SetUp();
		if (HasFatalFailure()) return;
		static FTestTempDir CacheDir;
		if (FShaderCompiler::Get().GetCacheDirectory() != FString(CacheDir / "ShaderCache"))
			FShaderCompiler::Set(MakeUnique<FShaderCompiler>(FString(CacheDir / "ShaderCache"), FString("brinefold")));
		ShaderMap = GetGlobalShaderMap(ERHIFeatureLevel::SM5);
		ASSERT_TRUE(ShaderMap);
	}

	// A null texture is recorded as a failure and gives an empty vector, which the size checks of
	// the callers then reject without a crash.
	std::vector<float> Read(const TRefCountPtr<IPooledRenderTarget>& Texture)
	{
		EXPECT_TRUE(Texture.IsValid());
		return Texture ? ReadFloats(Texture->GetRHI()) : std::vector<float>();
	}

	static FGraphicsPipelineStateInitializer PipelineState(FRHICommandList& RHICmdList, const FVertexDeclarationResource& Declaration,
	                                                       const FShaderRHIRef& VS, const FShaderRHIRef& GS, const FShaderRHIRef& PS,
	                                                       EPrimitiveType PrimitiveType)
	{
		FGraphicsPipelineStateInitializer Init;
		// Takes the target formats from the render pass that is open on the command list, so this
		// helper has to be called inside a pass lambda.
		RHICmdList.ApplyCachedRenderTargets(Init);
		Init.BlendState = TStaticBlendState<>::GetRHI();
		Init.RasterizerState = TStaticRasterizerState<>::GetRHI();
		// Depth is neither written nor tested, so draws are never rejected by it.
		Init.DepthStencilState = TStaticDepthStencilState<false, CF_Always>::GetRHI();
		Init.BoundShaderState.VertexDeclarationRHI = Declaration.VertexDeclarationRHI;
		Init.BoundShaderState.VertexShaderRHI = VS;
		Init.BoundShaderState.GeometryShaderRHI = GS;
		Init.BoundShaderState.PixelShaderRHI = PS;
		Init.PrimitiveType = PrimitiveType;
		return Init;
	}
	// Screen passes are triangle lists without a geometry shader and use the filter vertex layout,
	// which the volume pass does not.
	static FGraphicsPipelineStateInitializer ScreenPassState(FRHICommandList& RHICmdList, const TShaderRef<FScreenPassVS>& VS, const FShaderRHIRef& PS)
	{
		return PipelineState(RHICmdList, GFilterVertexDeclaration, VS.GetVertexShader(), nullptr, PS, PT_TriangleList);
	}

	// A compute pass writes Intermediate; a raster pass reads it into Final.
	void AddComputeThenRaster(FRDGBuilder& GraphBuilder, int32 W, int32 H, TRefCountPtr<IPooledRenderTarget>* OutFinal,
	                          FRDGTextureRef* OutIntermediate = nullptr)
	{
		FRDGTextureRef Intermediate = GraphBuilder.CreateTexture(
			FRDGTextureDesc::Create2D(FIntPoint(W, H), PF_A32B32G32R32F, FClearValueBinding::Black, TexCreate_UAV | TexCreate_ShaderResource),
			"Intermediate");
		FRDGTextureRef Final = GraphBuilder.CreateTexture(
			FRDGTextureDesc::Create2D(FIntPoint(W, H), PF_A32B32G32R32F, FClearValueBinding::Black, TexCreate_RenderTargetable), "Final");
		if (OutIntermediate) *OutIntermediate = Intermediate;

		// Scale 0.5 here and the bias of (1, 2, 3, 4) below match the formula in
		// CountComputeThenRasterMismatches. Changing either breaks the tests that use it.
		auto* CS = GraphBuilder.AllocParameters<FWriteCS::FParameters>();
		CS->Size = FIntPoint(W, H);
		CS->Scale = 0.5f;
		CS->WriteTarget = GraphBuilder.CreateUAV(Intermediate);
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Write"), TShaderMapRef<FWriteCS>(ShaderMap), CS,
		                             FComputeShaderUtils::GetGroupCount(FIntPoint(W, H), FComputeShaderUtils::kGolden2DGroupSize));

		auto* PS = GraphBuilder.AllocParameters<FReadPS::FParameters>();
		// Naming the texture in the parameters is what tells the graph that this pass reads it. No
		// transition is written by hand here.
		PS->Source = Intermediate;
		PS->Bias = FVector4f(1, 2, 3, 4);
		PS->RenderTargets[0] = FRenderTargetBinding(Final, ERenderTargetLoadAction::ENoAction);
		TShaderMapRef<FScreenPassVS> VertexShader(ShaderMap);
		TShaderMapRef<FReadPS> PixelShader(ShaderMap);
		// The lambda keeps the pointer to the parameters, which the graph allocated, and copies
		// the shader references and sizes, because the locals of this function are gone when it
		// runs.
		GraphBuilder.AddPass(RDG_EVENT_NAME("Read %dx%d", W, H), PS, ERDGPassFlags::Raster,
			[PS, VertexShader, PixelShader, W, H](FRHICommandList& RHICmdList)
			{
				RHICmdList.SetViewport(0, 0, 0, (float)W, (float)H, 1);
				SetGraphicsPipelineState(RHICmdList, ScreenPassState(RHICmdList, VertexShader, PixelShader.GetPixelShader()), 0);
				SetShaderParameters(RHICmdList, PixelShader, *PS);
				// Position and texture coordinates cover the same W by H area, so each pixel reads
				// the texel at its own place. The flag asks for one large triangle instead of two.
				DrawRectangle(RHICmdList, 0, 0, (float)W, (float)H, 0, 0, (float)W, (float)H, FIntPoint(W, H), FIntPoint(W, H), VertexShader,
				              EDRF_UseTriangleOptimization);
			});
		// Only the request is stored here; the caller's pointer is filled through execution, so it
		// must stay valid until then.
		GraphBuilder.QueueTextureExtraction(Final, OutFinal);
	}

	FGlobalShaderMap* ShaderMap = nullptr;
};

// The graph derives the barrier between the compute write and the raster read
// from the passes' parameters: the raster pass sees every texel and the
// validation layer (with its synchronisation checks in release builds) is silent.
TEST_F(FRenderGraphTest, ComputeWriteThenRasterReadGetsItsBarrier)
{
	const int32 W = 19, H = 11;
	TRefCountPtr<IPooledRenderTarget> Final;
	FRDGTextureRef Intermediate = nullptr;
	// Declared outside the block, so the list outlives the builder that records into it.
	FRHICommandList CmdList(*Device);
	{
		FRDGBuilder GraphBuilder(CmdList, RDG_EVENT_NAME("Frame"));
		AddComputeThenRaster(GraphBuilder, W, H, &Final, &Intermediate);
		ASSERT_EQ(GraphBuilder.GetPasses().Num(), 2);
		// The accesses are known as soon as a pass is added, so they can be checked before
		// anything is executed.
		const auto& First = GraphBuilder.GetPasses()[0]->GetTextureAccesses();
		const auto& Second = GraphBuilder.GetPasses()[1]->GetTextureAccesses();
		ASSERT_EQ(First.Num(), 1);
		EXPECT_EQ(First[0].Texture, Intermediate);
		EXPECT_EQ(First[0].Access, ERHIAccess::UAVCompute);
		// The raster pass has two accesses: the texture it samples, from its parameters, and the
		// render target, from its binding.
		ASSERT_EQ(Second.Num(), 2);
		EXPECT_EQ(Second[0].Texture, Intermediate);
		EXPECT_EQ(Second[0].Access, ERHIAccess::SRVGraphics);
		EXPECT_EQ(Second[1].Access, ERHIAccess::RTV);
		GraphBuilder.Execute();
		// The read was the last use, so the texture is left in that state.
		EXPECT_EQ(Intermediate->GetRHI()->GetTrackedAccess(), ERHIAccess::SRVGraphics);
	}
	EXPECT_EQ(CountComputeThenRasterMismatches(Read(Final), W, H), 0);
}

// A volume written slice by slice through the graph: instanced quads over the
// bounds, routed to their slices by FWriteToSliceGS; texels outside keep the clear colour.
TEST_F(FRenderGraphTest, VolumeSlicesThroughTheGraph)
{
	const int32 L = 8;
	// Minimum corner first, then maximum. The maximum is exclusive, so the box covers 5 by 5
	// texels in slices 3, 4 and 5.
	const FVolumeBounds Bounds(2, 1, 3, 7, 6, 6);
	TRefCountPtr<IPooledRenderTarget> Volume;
	{
		FRHICommandList CmdList(*Device);
		FRDGBuilder GraphBuilder(CmdList);
		// The clear value is -1 because the shader writes no negative number inside the bounds, so
		// untouched texels can be told apart.
		FRDGTextureRef Texture = GraphBuilder.CreateTexture(FRDGTextureDesc::Create3D(FIntVector(L, L, L), PF_A32B32G32R32F,
			FClearValueBinding(-1, -1, -1, -1), TexCreate_RenderTargetable | TexCreate_ShaderResource), "Volume");
		auto* P = GraphBuilder.AllocParameters<FSlicePS::FParameters>();
		P->Intensity = 0.25f;
		// The last argument, -1, selects no single slice, so the whole volume is bound and the
		// geometry shader can choose the layer.
		P->RenderTargets[0] = FRenderTargetBinding(Texture, ERenderTargetLoadAction::EClear, 0, -1);
		TShaderMapRef<FWriteToSliceVS> VS(ShaderMap);
		TShaderMapRef<FWriteToSliceGS> GS(ShaderMap);
		TShaderMapRef<FSlicePS> PS(ShaderMap);
		ASSERT_TRUE(VS.IsValid() && GS.IsValid() && PS.IsValid());
		GraphBuilder.AddPass(RDG_EVENT_NAME("Slices"), P, ERDGPassFlags::Raster, [P, VS, GS, PS, Bounds, L](FRHICommandList& RHICmdList)
		{
			// The pipeline is set before the parameters of its shaders, and both before the draw
			// that uses them.
			SetGraphicsPipelineState(RHICmdList, PipelineState(RHICmdList, GScreenVertexDeclaration, VS.GetVertexShader(), GS.GetGeometryShader(),
			                                                   PS.GetPixelShader(), PT_TriangleStrip), 0);
			VS->SetParameters(RHICmdList, Bounds, FIntVector(L, L, L));
			SetShaderParameters(RHICmdList, PS, *P);
			RasterizeToVolumeTexture(RHICmdList, Bounds);
		});
		GraphBuilder.QueueTextureExtraction(Texture, &Volume);
		GraphBuilder.Execute();
	}
	const std::vector<float> T = Read(Volume);
	ASSERT_EQ(T.size(), (size_t)L * L * L * 4);
	int32 Mismatches = 0;
	for (int32 Z = 0; Z < L; ++Z)
		for (int32 Y = 0; Y < L; ++Y)
			for (int32 X = 0; X < L; ++X)
			{
				const bool bInside = X >= Bounds.MinX && X < Bounds.MaxX && Y >= Bounds.MinY && Y < Bounds.MaxY && Z >= Bounds.MinZ && Z < Bounds.MaxZ;
				// X and Y come as texel centres divided by the size, while Z is the plain slice
				// number: texel (2, 1, 3) gives (0.3125, 0.1875, 3, 0.25).
				const float Expected[4] = {bInside ? (X + 0.5f) / L : -1, bInside ? (Y + 0.5f) / L : -1, bInside ? (float)Z : -1, bInside ? 0.25f : -1};
				for (int32 C = 0; C < 4; ++C)
					Mismatches += std::fabs(T[((size_t)(Z * L + Y) * L + X) * 4 + C] - Expected[C]) > 1e-6f;
			}
	EXPECT_EQ(Mismatches, 0);
}

// A texture extracted from one graph is registered in the next frame's, read
// there, and written again in a third; the pool reuses freed textures.
TEST_F(FRenderGraphTest, ExtractedTexturesLiveAcrossFrames)
{
	const int32 W = 12, H = 9;
	const FRDGTextureDesc Desc = FRDGTextureDesc::Create2D(FIntPoint(W, H), PF_A32B32G32R32F, FClearValueBinding::Black, TexCreate_UAV | TexCreate_ShaderResource);
	// Empties the pool of textures earlier tests left unused. One with the same description could
	// otherwise be reused, and the growth of two checked later would come out smaller.
	GRenderTargetPool.FreeUnusedResources();
	const int32 PoolBefore = GRenderTargetPool.GetNumElements();
	TShaderMapRef<FWriteCS> WriteShader(ShaderMap);
	TShaderMapRef<FAccumulateCS> AccumulateShader(ShaderMap);
	const FIntVector Groups = FComputeShaderUtils::GetGroupCount(FIntPoint(W, H), 8);
	// Rounded up: 12 texels need two groups of 8 and so do 9.
	EXPECT_EQ(Groups, FIntVector(2, 2, 1));

	// Adds a pass that writes the texels of From plus a constant to To. From is only read and To
	// only written, so the two must be different textures.
	auto AddAccumulate = [&](FRDGBuilder& GraphBuilder, FRDGTextureRef From, FRDGTextureRef To, float Add)
	{
		auto* P = GraphBuilder.AllocParameters<FAccumulateCS::FParameters>();
		P->Size = FIntPoint(W, H);
		P->Add = Add;
		P->Previous = GraphBuilder.CreateSRV(From);
		P->WriteTarget = GraphBuilder.CreateUAV(To);
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Accumulate"), AccumulateShader, P, Groups);
	};

	FRHICommandList CmdList(*Device);
	TRefCountPtr<IPooledRenderTarget> History, Sum;
	{
		FRDGBuilder GraphBuilder(CmdList, RDG_EVENT_NAME("Frame1"));
		FRDGTextureRef Texture = GraphBuilder.CreateTexture(Desc, "History");
		auto* P = GraphBuilder.AllocParameters<FWriteCS::FParameters>();
		P->Size = FIntPoint(W, H);
		// With scale 1 the third channel is X + Y, which keeps the values whole and the later
		// comparisons exact.
		P->Scale = 1;
		P->WriteTarget = GraphBuilder.CreateUAV(Texture);
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Write"), WriteShader, P, Groups);
		GraphBuilder.QueueTextureExtraction(Texture, &History);
		GraphBuilder.Execute();
	}
	ASSERT_TRUE(History);
	EXPECT_EQ(GRenderTargetPool.GetNumElementsInUse(), 1);
	{
		FRDGBuilder GraphBuilder(CmdList, RDG_EVENT_NAME("Frame2"));
		FRDGTextureRef Registered = GraphBuilder.RegisterExternalTexture(History);
		// Registering the same texture twice in one graph must return the same reference; two
		// would let the graph track one texture's state in two places.
		EXPECT_EQ(GraphBuilder.RegisterExternalTexture(History), Registered);
		// A registered texture has its memory already, unlike one created in the graph, which gets
		// it during execution.
		EXPECT_EQ(Registered->GetRHI(), History->GetRHI());
		FRDGTextureRef Out = GraphBuilder.CreateTexture(Desc, "Sum");
		AddAccumulate(GraphBuilder, Registered, Out, 100);
		GraphBuilder.QueueTextureExtraction(Out, &Sum);
		GraphBuilder.Execute();
	}
	{
		FRDGBuilder GraphBuilder(CmdList, RDG_EVENT_NAME("Frame3"));
		// The old history is the target here, so it ends up as the pattern plus 100 plus 1000. It
		// needs no extraction, because History still refers to the same texture.
		AddAccumulate(GraphBuilder, GraphBuilder.RegisterExternalTexture(Sum), GraphBuilder.RegisterExternalTexture(History), 1000);
		GraphBuilder.Execute();
	}
	const std::vector<float> S = Read(Sum), Hist = Read(History);
	ASSERT_EQ(S.size(), (size_t)W * H * 4);
	ASSERT_EQ(Hist.size(), S.size());
	int32 Mismatches = 0;
	for (int32 Y = 0; Y < H; ++Y)
		for (int32 X = 0; X < W; ++X)
		{
			// For X 2 and Y 3 the pattern is (2, 3, 5, 1), so Sum holds (102, 103, 105, 101) and
			// History (1102, 1103, 1105, 1101).
			const float Pattern[4] = {(float)X, (float)Y, (float)(X + Y), 1};
			for (int32 C = 0; C < 4; ++C)
			{
				Mismatches += S[(size_t)(Y * W + X) * 4 + C] != Pattern[C] + 100;
				Mismatches += Hist[(size_t)(Y * W + X) * 4 + C] != Pattern[C] + 1100;
			}
		}
	EXPECT_EQ(Mismatches, 0);
	EXPECT_EQ(GRenderTargetPool.GetNumElementsInUse(), 2);
	// Three frames needed only two new textures, because the third wrote into one that already
	// existed.
	EXPECT_EQ(GRenderTargetPool.GetNumElements(), PoolBefore + 2);

	// Once released, a later graph's texture of the same description reuses one.
	FRHITexture* Released = Sum->GetRHI();
	// Dropping the last outside reference makes the texture free for reuse. The raw pointer saved
	// just before is used only for comparison.
	Sum.SafeRelease();
	{
		FRDGBuilder GraphBuilder(CmdList, RDG_EVENT_NAME("Frame4"));
		FRDGTextureRef Texture = GraphBuilder.CreateTexture(Desc, "Reused");
		AddAccumulate(GraphBuilder, GraphBuilder.RegisterExternalTexture(History), Texture, 0);
		GraphBuilder.Execute();
		// The texture is given its memory by Execute, so the pointer can be compared only after
		// it. History is still held, which leaves the released texture as the one to take.
		EXPECT_EQ(Texture->GetRHI(), Released);
	}
	EXPECT_EQ(GRenderTargetPool.GetNumElements(), PoolBefore + 2);
}

// The screen pass maps the input viewport's rectangle onto the output
// viewport's: UV and pixel positions against the affine mapping, for a sub-rectangle
// (two triangles, or the tessellated grid) and for the full target (one triangle).
TEST_F(FRenderGraphTest, ScreenPassMapsInputViewportOntoOutputViewport)
{
	struct FCase { FIntRect OutRect; FIntRect InRect; EDrawRectangleFlags Flags; };
	const FIntPoint OutExtent(16, 8), InExtent(32, 32);
	const FCase Cases[] = {
		{FIntRect(4, 2, 12, 6), FIntRect(8, 8, 24, 16), EDRF_Default},
		{FIntRect(4, 2, 12, 6), FIntRect(8, 8, 24, 16), EDRF_UseTesselatedIndexBuffer},
		{FIntRect(4, 2, 12, 6), FIntRect(8, 8, 24, 16), EDRF_UseTriangleOptimization},
		{FIntRect(0, 0, 16, 8), FIntRect(0, 16, 32, 32), EDRF_UseTriangleOptimization},
	};
	// The first three cases share their rectangles and differ only in how the area is drawn, so
	// they must all give the same picture.
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << "flags " << (int)C.Flags << " output " << C.OutRect.Min.X << "," << C.OutRect.Min.Y);
		TRefCountPtr<IPooledRenderTarget> Output;
		{
			FRHICommandList CmdList(*Device);
			FRDGBuilder GraphBuilder(CmdList);
			FRDGTextureRef Texture = GraphBuilder.CreateTexture(
				FRDGTextureDesc::Create2D(OutExtent, PF_A32B32G32R32F, FClearValueBinding(-1, -1, -1, -1), TexCreate_RenderTargetable), "UV");
			auto* P = GraphBuilder.AllocParameters<FUVPS::FParameters>();
			P->RenderTargets[0] = FRenderTargetBinding(Texture, ERenderTargetLoadAction::EClear);
			TShaderMapRef<FScreenPassVS> VS(ShaderMap);
			TShaderMapRef<FUVPS> PS(ShaderMap);
			const FScreenPassTextureViewport OutViewport(OutExtent, C.OutRect), InViewport(InExtent, C.InRect);
			// Capturing by value also copies the current case, although C is a reference, so the
			// lambda does not depend on the loop variable.
			GraphBuilder.AddPass(RDG_EVENT_NAME("ScreenPass"), P, ERDGPassFlags::Raster, [=](FRHICommandList& RHICmdList)
			{
				// The viewport is the output rectangle itself, so the expected positions are
				// offset by its corner.
				RHICmdList.SetViewport((float)C.OutRect.Min.X, (float)C.OutRect.Min.Y, 0, (float)C.OutRect.Max.X, (float)C.OutRect.Max.Y, 1);
				SetGraphicsPipelineState(RHICmdList, ScreenPassState(RHICmdList, VS, PS.GetPixelShader()));
				SetShaderParameters(RHICmdList, PS, *P);
				DrawScreenPassRectangle(RHICmdList, OutViewport, InViewport, VS, C.Flags);
			});
			GraphBuilder.QueueTextureExtraction(Texture, &Output);
			GraphBuilder.Execute();
		}
		const std::vector<float> T = Read(Output);
		ASSERT_EQ(T.size(), (size_t)OutExtent.X * OutExtent.Y * 4);
		int32 Mismatches = 0;
		for (int32 Y = 0; Y < OutExtent.Y; ++Y)
			for (int32 X = 0; X < OutExtent.X; ++X)
			{
				const float* Texel = &T[(size_t)(Y * OutExtent.X + X) * 4];
				float Expected[4] = {-1, -1, -1, -1};
				if (C.OutRect.Contains(FIntPoint(X, Y)))
				{
					// In the first case the pixel at (4, 2) has FX = 0.5 / 8 = 0.0625 and FY = 0.5
					// / 4 = 0.125. Both coordinates become (8 + 1) / 32 = 0.28125.
					const float FX = (X + 0.5f - C.OutRect.Min.X) / C.OutRect.Width(), FY = (Y + 0.5f - C.OutRect.Min.Y) / C.OutRect.Height();
					Expected[0] = (C.InRect.Min.X + FX * C.InRect.Width()) / InExtent.X;
					Expected[1] = (C.InRect.Min.Y + FY * C.InRect.Height()) / InExtent.Y;
					// The last two channels are the pixel's position in the whole target, not
					// within the viewport, and they lie at texel centres.
					Expected[2] = X + 0.5f;
					Expected[3] = Y + 0.5f;
				}
				// The tolerance leaves room for the rasteriser's interpolation, which need not be
				// exact to the last bit.
				for (int32 I = 0; I < 4; ++I) Mismatches += std::fabs(Texel[I] - Expected[I]) > 1e-4f;
			}
		EXPECT_EQ(Mismatches, 0);
	}
}

// Each pass gets its GPU time from timestamps, in the trace and, with -gputimes, in the log.
TEST_F(FRenderGraphTest, PassGpuTimesReachTheTraceAndTheLog)
{
	std::vector<nlohmann::json> Events;
	const int32 Listener = FEngineTrace::AddListener([&](const nlohmann::json& E)
	{
		// Other trace events may arrive while the listener is active, so only the GPU pass events
		// are kept.
		if (E.value("event", "") == "GpuPass") Events.push_back(E);
	});
	// The command line belongs to the whole process, so it is saved here and restored after the
	// graph has run.
	const std::string OldCommandLine = FCommandLine::Get();
	FCommandLine::Set("-gputimes");
	FLogCapture Log;
	TRefCountPtr<IPooledRenderTarget> Final;
	{
		FRHICommandList CmdList(*Device);
		FRDGBuilder GraphBuilder(CmdList, RDG_EVENT_NAME("Timed"));
		AddComputeThenRaster(GraphBuilder, 64, 64, &Final);
		GraphBuilder.Execute();
		// The list belongs to the builder, so it is examined inside the block, after Execute has
		// filled it.
		const TArray<FRDGPassTiming>& Timings = GraphBuilder.GetPassTimings();
		ASSERT_EQ(Timings.Num(), 2);
		EXPECT_EQ(Timings[0].Name, "Write");
		// The name is the formatted event name, with the size filled in.
		EXPECT_EQ(Timings[1].Name, "Read 64x64");
		for (const FRDGPassTiming& T : Timings) EXPECT_GT(T.Milliseconds, 0.0) << *T.Name;
	}
	// The listener refers to the local vector, so it is removed before the assertions below can
	// leave the function.
	FCommandLine::Set(OldCommandLine.c_str());
	FEngineTrace::RemoveListener(Listener);
	ASSERT_EQ(Events.size(), 2u);
	EXPECT_EQ(Events[0]["pass"], "Write");
	EXPECT_EQ(Events[1]["pass"], "Read 64x64");
	EXPECT_EQ(Events[1]["graph"], "Timed");
	EXPECT_GT(Events[1]["ms"].get<double>(), 0.0);
	// One log line for each pass, holding its name and a time in milliseconds.
	EXPECT_EQ(Log.Count(ELogVerbosity::Log, {"GPU Write:", "ms"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Log, {"GPU Read 64x64:", "ms"}), 1);
	EXPECT_EQ(CountComputeThenRasterMismatches(Read(Final), 64, 64), 0);
}

// Faults in how a graph is used are logged, not crashed on.
TEST_F(FRenderGraphTest, MisusedGraphResourcesAreRefused)
{
	FLogCapture Log;
	FRHICommandList CmdList(*Device);
	FRDGBuilder GraphBuilder(CmdList);
	FRDGTextureRef NotUAV = GraphBuilder.CreateTexture(
		FRDGTextureDesc::Create2D(FIntPoint(4, 4), PF_FloatRGBA, FClearValueBinding::Black, TexCreate_ShaderResource), "NotUAV");
	// The texture was described without the unordered-access flag, so no such view can be made of
	// it and the result is null.
	EXPECT_EQ(GraphBuilder.CreateUAV(NotUAV), nullptr);
	// A width of zero is refused when the texture is created, before any pass could use it.
	EXPECT_EQ(GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(0, 4), PF_FloatRGBA, FClearValueBinding::Black, TexCreate_UAV), "Empty"),
	          nullptr);
	EXPECT_EQ(GraphBuilder.RegisterExternalTexture(TRefCountPtr<IPooledRenderTarget>()), nullptr);
	// A zero count in one direction is refused here, and on the next line a count too large for
	// one dimension.
	EXPECT_FALSE(FComputeShaderUtils::ValidateGroupCount(FIntVector(0, 1, 1)));
	EXPECT_FALSE(FComputeShaderUtils::ValidateGroupCount(FIntVector(1, 70000, 1)));
	auto* P = GraphBuilder.AllocParameters<FUVPS::FParameters>();
	// The pass is added with its parameters as allocated, without a render target, which a raster
	// pass needs.
	GraphBuilder.AddPass(RDG_EVENT_NAME("NoTargets"), P, ERDGPassFlags::Raster, [](FRHICommandList&) {});
	GraphBuilder.Execute();
	// Six misuses are made above: the view, the empty texture, the null registration, two group
	// counts and the pass without targets. The bound is a minimum, so additional errors are
	// tolerated, but the last fault must be reported exactly once.
	EXPECT_GE(Log.Errors(), 6);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"NoTargets", "binds no render target"}), 1);
}
