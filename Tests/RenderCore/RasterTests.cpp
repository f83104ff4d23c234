/*
 * The raster tests record commands directly on a command list, without the render graph, so each
 * barrier and render pass is spelled out. Most of them share one scene: a compute shader fills a
 * texture, and a full-screen triangle reads it into a render target whose texels are then compared
 * with a formula. Variants draw through an index buffer or leave out the barrier, and separate
 * tests cover layered rendering into a volume and the pipeline cache. The base fixture fails a
 * test on any validation message unless the test says it expects some.
 */
#include "RenderCoreTestFixture.h"

namespace
{
// Keeps the shaders and textures of the recorded scene referenced. Commands are given raw
// pointers, so the caller holds this until the list is submitted and Final has been read back.
struct FComputeThenRaster
{
	FShaderRHIRef WriteCS, VS, PS;
	FTextureRHIRef Intermediate, Final;
};
}

class FRasterTest : public FRenderCoreTest
{
protected:
	// Neither size is a multiple of the group size 8, so the dispatch has to round up and its last
	// groups reach over the texture's edge.
	static constexpr uint32 W = 19, H = 11;

	// Compute writes Intermediate, a full-screen triangle reads it into Final.
	void Record(FComputeThenRaster& S, FRHICommandList& CmdList, bool bTransitionForRead, FRHIBuffer* IndexBuffer = nullptr)
	{
		S.WriteCS = CompileShader("/Test/ComputeThenRaster.usf", "WriteCS", SF_Compute);
		S.VS = CompileShader("/Test/ComputeThenRaster.usf", "FullScreenVS", SF_Vertex);
		S.PS = CompileShader("/Test/ComputeThenRaster.usf", "ReadPS", SF_Pixel);
		ASSERT_TRUE(S.WriteCS && S.VS && S.PS);
		S.Intermediate = Device->CreateTexture(FRHITextureDesc::Create2D(W, H, PF_A32B32G32R32F,
			ETextureCreateFlags::UAV | ETextureCreateFlags::ShaderResource));
		S.Final = Device->CreateTexture(FRHITextureDesc::Create2D(W, H, PF_A32B32G32R32F, ETextureCreateFlags::RenderTargetable));
		ASSERT_TRUE(S.Intermediate && S.Final);

		// The texture has to be in the unordered-access state before the dispatch writes it.
		CmdList.Transition(S.Intermediate.Get(), ERHIAccess::UAVCompute);
		CmdList.SetComputeShader(S.WriteCS.Get());
		FRHIShaderParameters CSParams;
		CSParams.SetUAV("WriteTarget", S.Intermediate.Get());
		const uint32 Size[2] = {W, H};
		CSParams.SetValue("Size", Size, sizeof(Size));
		// With this scale the third channel becomes (X + Y) / 2, the pattern
		// CountComputeThenRasterMismatches expects.
		CSParams.SetFloat("Scale", 0.5f);
		CmdList.SetShaderParameters(S.WriteCS.Get(), CSParams);
		// Rounding up gives 3 by 2 groups for 19 by 11 texels; plain division would give 2 by 1
		// and leave the right and bottom edges unwritten.
		CmdList.DispatchComputeShader((W + 7) / 8, (H + 7) / 8, 1);

		// Recorded before the render pass begins, this makes the compute writes visible to the
		// pixel shader and moves the texture to the layout it is sampled in.
		if (bTransitionForRead) CmdList.Transition(S.Intermediate.Get(), ERHIAccess::SRVGraphics);
		// The old contents need neither loading nor clearing, because the triangle covers every
		// pixel.
		CmdList.BeginRenderPass(FRHIRenderPassInfo(S.Final.Get(), ERenderTargetLoadAction::ENoAction), "Read");
		FGraphicsPipelineStateInitializer Init;
		Init.BoundShaderState.VertexShaderRHI = S.VS;
		Init.BoundShaderState.PixelShaderRHI = S.PS;
		CmdList.SetGraphicsPipelineState(Init);
		FRHIShaderParameters PSParams;
		PSParams.SetTexture("Source", S.Intermediate.Get());
		PSParams.SetFloats("Bias", {1, 2, 3, 4});
		CmdList.SetShaderParameters(S.PS.Get(), PSParams);
		// Both branches draw one triangle in one instance. The indexed one takes three indices
		// starting at index 0.
		if (IndexBuffer) CmdList.DrawIndexedPrimitive(IndexBuffer, 0, 0, 3, 0, 1, 1);
		else CmdList.DrawPrimitive(0, 1, 1);
		CmdList.EndRenderPass();
	}
};

// The barrier between a compute write and a raster read makes the raster pass
// see every texel, and the validation layer (with synchronisation checks) is
// silent; the pixel shader's Y runs down the texture as HLSL code expects.
TEST_F(FRasterTest, ComputeWriteThenRasterRead)
{
	FComputeThenRaster S;
	FRHICommandList CmdList(*Device);
	Record(S, CmdList, true);
	CmdList.Submit();
	EXPECT_EQ(CountComputeThenRasterMismatches(ReadFloats(S.Final.Get()), W, H), 0);
}

// An indexed draw of the same triangle gives the same picture; an index
// range beyond the buffer is refused.
TEST_F(FRasterTest, IndexedDrawReadsItsIndexBuffer)
{
	// The upload flag is what lets the CPU write the indices straight through the mapped pointer.
	FBufferRHIRef Indices = Device->CreateBuffer(3 * sizeof(uint32), EBufferUsageFlags::IndexBuffer | EBufferUsageFlags::Upload, "Indices");
	ASSERT_TRUE(Indices && Indices->GetMappedData());
	// A rotation of 0, 1, 2: the corners are the same and the winding is unchanged, so the picture
	// must match the unindexed draw.
	const uint32 Triangle[3] = {2, 0, 1};
	std::memcpy(Indices->GetMappedData(), Triangle, sizeof(Triangle));
	FComputeThenRaster S;
	FRHICommandList CmdList(*Device);
	Record(S, CmdList, true, Indices.Get());
	CmdList.Submit();
	EXPECT_EQ(CountComputeThenRasterMismatches(ReadFloats(S.Final.Get()), W, H), 0);

	std::vector<std::string> Errors;
	// The listener captures the local vector by reference, so it has to be removed before the
	// vector goes. That happens ahead of the first assertion that could return early.
	const int32 Listener = FLog::AddListener([&](const FLogLine& L) { if (L.Verbosity == ELogVerbosity::Error) Errors.push_back(L.Message); });
	CmdList.BeginRenderPass(FRHIRenderPassInfo(S.Final.Get(), ERenderTargetLoadAction::ELoad), "TooFar");
	FGraphicsPipelineStateInitializer Init;
	Init.BoundShaderState.VertexShaderRHI = S.VS;
	Init.BoundShaderState.PixelShaderRHI = S.PS;
	CmdList.SetGraphicsPipelineState(Init);
	// Three indices from start index 1 would need indices 1 to 3, but the buffer ends at 2. The
	// draw must be refused with one error before it reaches the validation layer, whose messages
	// would fail the test in TearDown.
	CmdList.DrawIndexedPrimitive(Indices.Get(), 0, 0, 3, 1, 1, 1);
	CmdList.EndRenderPass();
	CmdList.Submit();
	FLog::RemoveListener(Listener);
	ASSERT_EQ(Errors.size(), 1u);
	EXPECT_NE(Errors[0].find("do not fit"), std::string::npos);
}

// Without the transition the layer reports the wrong layout and the hazard:
// this is what makes the test above a test of the barrier.
TEST_F(FRasterTest, MissingBarrierIsReportedByValidation)
{
	// Tells TearDown not to turn the messages provoked here into failures.
	bExpectValidationMessages = true;
	FComputeThenRaster S;
	FRHICommandList CmdList(*Device);
	Record(S, CmdList, false);
	CmdList.Submit();
	bool bHazard = false, bLayout = false;
	for (const FVulkanValidationMessage& M : Messages)
	{
		bHazard |= M.MessageIdName.StartsWith("SYNC-HAZARD-READ-AFTER-WRITE");
		bLayout |= M.MessageIdName.Contains("imageLayout");
	}
	// The hazard comes from synchronisation validation, which may be switched off. The equality
	// also demands that no hazard is reported then, while the layout error is expected either way.
	EXPECT_EQ(bHazard, Device->IsSynchronizationValidationEnabled());
	EXPECT_TRUE(bLayout);
}

// A volume is written slice by slice: instanced quads, the geometry shader
// routing each instance to its layer of a layered render target.
TEST_F(FRasterTest, VolumeWrittenSliceBySliceThroughGeometryShader)
{
	const int32 L = 8;
	FShaderRHIRef VS = CompileShader("/Test/VolumeSlices.usf", "SliceVS", SF_Vertex);
	FShaderRHIRef GS = CompileShader("/Test/VolumeSlices.usf", "SliceGS", SF_Geometry);
	FShaderRHIRef PS = CompileShader("/Test/VolumeSlices.usf", "SlicePS", SF_Pixel);
	ASSERT_TRUE(VS && GS && PS);
	FTextureRHIRef Volume = Device->CreateTexture(FRHITextureDesc::Create3D(L, L, L, PF_A32B32G32R32F,
		ETextureCreateFlags::RenderTargetable | ETextureCreateFlags::ShaderResource));
	ASSERT_TRUE(Volume);

	FRHICommandList CmdList(*Device);
	CmdList.BeginRenderPass(FRHIRenderPassInfo(Volume.Get(), ERenderTargetLoadAction::EClear), "Slices");
	CmdList.SetViewport(0, 0, 0, L, L, 1);
	FGraphicsPipelineStateInitializer Init;
	Init.BoundShaderState.VertexShaderRHI = VS;
	Init.BoundShaderState.GeometryShaderRHI = GS;
	Init.BoundShaderState.PixelShaderRHI = PS;
	// A strip of two triangles makes one quad, and the draw below repeats it for L instances, one
	// for each slice.
	Init.PrimitiveType = PT_TriangleStrip;
	CmdList.SetGraphicsPipelineState(Init);
	FRHIShaderParameters Params;
	Params.SetFloat("Intensity", 0.25f);
	CmdList.SetShaderParameters(PS.Get(), Params);
	CmdList.DrawPrimitive(0, 2, L);
	CmdList.EndRenderPass();
	CmdList.Submit();

	const std::vector<float> Texels = ReadFloats(Volume.Get());
	ASSERT_EQ(Texels.size(), (size_t)L * L * L * 4);
	int32 Mismatches = 0;
	for (int32 Z = 0; Z < L; ++Z)
		for (int32 Y = 0; Y < L; ++Y)
			for (int32 X = 0; X < L; ++X)
			{
				// Each texel holds its own column, row and slice and the intensity. All are exact
				// in a float, so they are compared without a tolerance.
				const float Expected[4] = {(float)X, (float)Y, (float)Z, 0.25f};
				// Texels are stored by row and then by slice: X 1, Y 2, Z 3 is texel (3 * 8 + 2) *
				// 8 + 1 = 209, whose floats start at 836.
				for (int32 C = 0; C < 4; ++C) Mismatches += Texels[((Z * L + Y) * L + X) * 4 + C] != Expected[C];
			}
	EXPECT_EQ(Mismatches, 0);
}

// Pipelines are kept: the same state twice builds one pipeline.
TEST_F(FRasterTest, GraphicsPipelinesAreCached)
{
	FShaderRHIRef VS = CompileShader("/Test/ComputeThenRaster.usf", "FullScreenVS", SF_Vertex);
	FShaderRHIRef PS = CompileShader("/Test/ComputeThenRaster.usf", "ReadPS", SF_Pixel);
	ASSERT_TRUE(VS && PS);
	FGraphicsPipelineStateInitializer Init;
	Init.BoundShaderState.VertexShaderRHI = VS;
	Init.BoundShaderState.PixelShaderRHI = PS;
	// No render pass is open here to supply the target formats, so the test states them itself.
	Init.RenderTargetFormats = {PF_FloatRGBA};
	Init.RenderTargetSRGB = {0};
	auto First = Device->GetGraphicsPipelineState(Init);
	auto Second = Device->GetGraphicsPipelineState(Init);
	ASSERT_TRUE(First);
	EXPECT_EQ(First, Second);
	// A different colour write mask alone must make a different pipeline.
	Init.BlendState.RenderTargets[0].ColorWriteMask = CW_RGB;
	auto Third = Device->GetGraphicsPipelineState(Init);
	ASSERT_TRUE(Third);
	EXPECT_FALSE(Third == First);
	// Each test creates its own device, so the count covers just this test: three requests, two
	// pipelines.
	EXPECT_EQ(Device->GetNumPipelinesCreated(), 2);
}
