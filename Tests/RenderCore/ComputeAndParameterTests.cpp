/*
 * Runs compute shaders on the fixture's device and compares what they write with values worked out
 * on the CPU. Parameters are gathered by name in an FRHIShaderParameters, handed to the command
 * list together with the shader, and read by the dispatch that follows. The order in a command
 * list matters: transition the output, set the shader, set its parameters, dispatch, submit, and
 * only then look at results. The type-mismatch test records no GPU work and writes a hand-made
 * buffer layout into plain memory.
 */
#include "RenderCoreTestFixture.h"

namespace
{
// Number of groups of B that cover A items: 37 over 8 gives 44 / 8 = 5 and 23 over 8 gives 30 / 8
// = 3. Plain division would give 4 and 2 and leave the right and bottom edges unwritten. B must
// not be zero, and A + B - 1 must fit in 32 bits.
constexpr uint32 DivideAndRoundUp(uint32 A, uint32 B) { return (A + B - 1) / B; }
}

// A compute shader writes a pattern that comes back exactly, on a size that is
// not a multiple of the group size; the permutation define reaches the shader.
TEST_F(FRenderCoreTest, ComputePatternReadsBackExactly)
{
	const uint32 W = 37, H = 23;
	FShaderCompilerEnvironment Env;
	// The 42 is expected in the fourth channel of every texel, so a define that never reached the
	// compiler shows up as mismatches.
	Env.SetDefine("PATTERN_W", 42);
	FShaderRHIRef Shader = CompileShader("/Test/Pattern.usf", "PatternCS", SF_Compute, Env);
	ASSERT_TRUE(Shader);
	const FShaderReflection& R = Shader->GetReflection();
	// The dispatch below divides by 8 on both axes, which covers the texture only while the shader
	// keeps this group size.
	EXPECT_EQ(R.ThreadGroupSize[0], 8u);
	EXPECT_EQ(R.ThreadGroupSize[1], 8u);
	EXPECT_EQ(R.ThreadGroupSize[2], 1u);
	ASSERT_TRUE(R.FindResource("Output"));
	EXPECT_EQ(R.FindResource("Output")->Type, EShaderResourceType::UAVTexture);
	ASSERT_TRUE(R.FindMember("Size"));

	FTextureRHIRef Target = Device->CreateTexture(FRHITextureDesc::Create2D(W, H, PF_A32B32G32R32F, ETextureCreateFlags::UAV));
	ASSERT_TRUE(Target);
	FRHICommandList CmdList(*Device);
	CmdList.Transition(Target.Get(), ERHIAccess::UAVCompute);
	CmdList.SetComputeShader(Shader.Get());
	FRHIShaderParameters Params;
	Params.SetUAV("Output", Target.Get());
	const uint32 Size[2] = {W, H};
	Params.SetValue("Size", Size, sizeof(Size), 0, EShaderParameterBaseType::UInt);
	CmdList.SetShaderParameters(Shader.Get(), Params);
	// 5 by 3 groups run 40 by 24 threads, three columns and one row more than the texture has.
	CmdList.DispatchComputeShader(DivideAndRoundUp(W, 8), DivideAndRoundUp(H, 8), 1);
	CmdList.Submit();

	const std::vector<float> Texels = ReadFloats(Target.Get());
	ASSERT_EQ(Texels.size(), (size_t)W * H * 4);
	// Counted rather than checked one by one, so a broken shader gives one failure and not up to
	// 37 * 23 * 4 = 3404.
	int32 Mismatches = 0;
	for (uint32 Y = 0; Y < H; ++Y)
		for (uint32 X = 0; X < W; ++X)
		{
			const float* T = &Texels[(Y * W + X) * 4];
			// These are whole numbers up to 36 * 1000 + 22 = 36022, which a 32-bit float holds
			// exactly, so != needs no tolerance. Texel (2, 3) must be 2, 3, 2003, 42.
			const float Expected[4] = {(float)X, (float)Y, (float)(X * 1000 + Y), 42.0f};
			for (int32 C = 0; C < 4; ++C) Mismatches += T[C] != Expected[C];
		}
	EXPECT_EQ(Mismatches, 0);
}

// Values set by member name land at the offsets HLSL packing gives, as
// SPIRV-Cross reflects them, and the shader reads every one back.
TEST_F(FRenderCoreTest, ConstantBufferMembersBindByNameWithHlslPacking)
{
	FShaderRHIRef Shader = CompileShader("/Test/Packing.usf", "PackingCS", SF_Compute);
	ASSERT_TRUE(Shader);
	const FShaderReflection& R = Shader->GetReflection();
	ASSERT_EQ(R.UniformBuffers.Num(), 1);
	EXPECT_EQ(R.UniformBuffers[0].Name, "Params");

	struct FExpected { const char* Name; uint32 Offset; uint32 NumElements; uint32 Stride; EShaderParameterBaseType Type; };
	// A vector may not straddle a 16-byte register and an array starts a new one. B fits in the
	// last four bytes after A, at 12; F needs 12 bytes but only 8 are left after E ends at 72, so
	// it moves to 80.
	const FExpected Table[] = {
		{"A", 0, 1, 0, EShaderParameterBaseType::Float},
		{"B", 12, 1, 0, EShaderParameterBaseType::Float},
		{"C", 16, 3, 16, EShaderParameterBaseType::Float},
		{"D", 64, 1, 0, EShaderParameterBaseType::Int},
		{"E", 68, 1, 0, EShaderParameterBaseType::Float},
		{"F", 80, 1, 0, EShaderParameterBaseType::Float},
		{"G", 96, 2, 16, EShaderParameterBaseType::Float},
		// glslang rounds an array up to whole registers, where fxc would put H at 116:
		// one reason values go by reflected offset, never by a C++ mirror.
		{"H", 128, 1, 0, EShaderParameterBaseType::UInt},
	};
	for (const FExpected& E : Table)
	{
		const FShaderParameterMember* M = R.FindMember(E.Name);
		ASSERT_TRUE(M) << E.Name;
		EXPECT_EQ(M->Offset, E.Offset) << E.Name;
		EXPECT_EQ(M->NumElements, E.NumElements) << E.Name;
		EXPECT_EQ(M->ArrayStride, E.Stride) << E.Name;
		EXPECT_EQ(M->BaseType, E.Type) << E.Name;
	}

	FBufferRHIRef Output = Device->CreateBuffer(24 * sizeof(float), EBufferUsageFlags::StructuredBuffer, "PackingOutput");
	FBufferRHIRef Readback = Device->CreateBuffer(24 * sizeof(float), EBufferUsageFlags::Readback, "PackingReadback");
	ASSERT_TRUE(Output && Readback);
	FRHIShaderParameters Params;
	Params.SetFloats("A", {1, 2, 3});
	Params.SetFloat("B", 4);
	// The two calls must add up: the second starts at element 2 and has to leave the first eight
	// floats as they are.
	Params.SetFloats("C", {5, 6, 7, 8, 9, 10, 11, 12});   // elements 0 and 1
	Params.SetFloats("C", {13, 14, 15, 16}, 2);           // element 2
	Params.SetInt("D", -17);
	Params.SetFloat("E", 18);
	Params.SetFloats("F", {19, 20, 21});
	// 22 belongs at byte 96 and 23 at byte 112, though they lie side by side here.
	Params.SetFloats("G", {22, 23});                      // packed source, strided destination
	Params.SetUInt("H", 24);
	Params.SetFloat("NotInTheShader", 99);                // dropped
	Params.SetBuffer("Output", Output.Get());

	FRHICommandList CmdList(*Device);
	CmdList.Transition(Output.Get(), ERHIAccess::UAVCompute);
	CmdList.SetComputeShader(Shader.Get());
	CmdList.SetShaderParameters(Shader.Get(), Params);
	CmdList.DispatchComputeShader(1, 1, 1);
	// Without this the copy could read the buffer before the dispatch has finished writing it.
	CmdList.Transition(Output.Get(), ERHIAccess::CopySrc);
	CmdList.Transition(Readback.Get(), ERHIAccess::CopyDest);
	VkBufferCopy Region{0, 0, 24 * sizeof(float)};
	vkCmdCopyBuffer(CmdList.GetCommandBuffer(), Output->GetBuffer(), Readback->GetBuffer(), 1, &Region);
	// The copy's writes must also be made visible to the host; in Vulkan, waiting for the queue to
	// finish does not do that by itself.
	VkMemoryBarrier2 ToHost{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
	ToHost.srcStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
	ToHost.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
	ToHost.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
	ToHost.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
	VkDependencyInfo Dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
	Dep.memoryBarrierCount = 1;
	Dep.pMemoryBarriers = &ToHost;
	vkCmdPipelineBarrier2(CmdList.GetCommandBuffer(), &Dep);
	CmdList.Submit();

	// Nothing else waits here, so the read depends on the work being complete when Submit returns.
	const float* Values = (const float*)Readback->GetMappedData();
	// The inputs were numbered 1 to 24 in output order, so a wrong value tells which member was
	// misread. Output 16 is D, the only negative one, which would not come back as -17 if its bits
	// were taken as unsigned or as a float.
	for (int32 I = 0; I < 24; ++I)
		EXPECT_EQ(Values[I], I == 16 ? -17.0f : (float)(I + 1)) << "output " << I;
}

TEST_F(FRenderCoreTest, MismatchedParameterTypeIsRefused)
{
	FShaderUniformBufferLayout Layout;
	Layout.Size = 16;
	// Offset is left at its default, and the 5 is later read back from the start of Memory.
	FShaderParameterMember& M = Layout.Members.AddDefaulted_GetRef();
	M.Name = "Count";
	M.Size = M.ElementSize = 4;
	M.BaseType = EShaderParameterBaseType::Int;
	FRHIShaderParameters Params;
	Params.SetFloat("Count", 3.5f);
	uint8 Memory[16] = {};
	EXPECT_EQ(Params.WriteUniformBuffer(Layout, Memory), 0);
	EXPECT_EQ(Memory[0], 0);
	FRHIShaderParameters IntParams;
	IntParams.SetInt("Count", 5);
	EXPECT_EQ(IntParams.WriteUniformBuffer(Layout, Memory), 1);
	int32 Back = 0;
	std::memcpy(&Back, Memory, 4);
	EXPECT_EQ(Back, 5);
}

TEST_F(FRenderCoreTest, GpuTimerMeasuresADispatch)
{
	FShaderRHIRef Shader = CompileShader("/Test/Pattern.usf", "PatternCS", SF_Compute);
	ASSERT_TRUE(Shader);
	FTextureRHIRef Target = Device->CreateTexture(FRHITextureDesc::Create2D(256, 256, PF_A32B32G32R32F, ETextureCreateFlags::UAV));
	FRHICommandList CmdList(*Device);
	CmdList.Transition(Target.Get(), ERHIAccess::UAVCompute);
	CmdList.SetComputeShader(Shader.Get());
	FRHIShaderParameters Params;
	Params.SetUAV("Output", Target.Get());
	const uint32 Size[2] = {256, 256};
	Params.SetValue("Size", Size, sizeof(Size));
	CmdList.SetShaderParameters(Shader.Get(), Params);
	// EndGPUTimer takes no name, so timers close innermost first. The results come in the order
	// the timers began: "Outer" is entry 0 although it ends last, and its time includes that of
	// "Pattern".
	CmdList.BeginGPUTimer("Outer");
	CmdList.BeginGPUTimer("Pattern");
	CmdList.DispatchComputeShader(32, 32, 1);
	CmdList.EndGPUTimer();
	CmdList.EndGPUTimer();
	CmdList.Submit();
	const TArray<FRHIGPUTiming>& T = CmdList.GetGPUTimings();
	ASSERT_EQ(T.Num(), 2);
	EXPECT_EQ(T[0].Name, "Outer");
	EXPECT_EQ(T[1].Name, "Pattern");
	EXPECT_GT(T[1].Milliseconds, 0.0);
	EXPECT_GE(T[0].Milliseconds, T[1].Milliseconds);
}
