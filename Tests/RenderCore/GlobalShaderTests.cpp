/*
 * These tests drive global shaders from permutation ids, through compilation and caching, to the
 * values a dispatched shader writes. The permutation arithmetic is checked without a device. The
 * fixture tests fetch a shader from a global map, run it in a one-pass render graph, extract the
 * output and compare the floats read back with values worked out on the CPU. The compiler and the
 * global maps are process-wide state shared by the tests, so a test that replaces the compiler
 * shuts the maps down first and puts the shared compiler back at the end.
 */
#include "RenderCoreTestFixture.h"
#include "GlobalShaderTestTypes.h"
#include "ShaderCompilingManager.h"
#include "TestTempDir.h"
#include "LogCapture.h"
#include "RHIStaticStates.h"
#include <algorithm>

// Global shaders compile into a cache of the test run's own, not the project's Saved/.
class FGlobalShaderTest : public FRenderCoreTest
{
protected:
	// A fatal assertion in the base SetUp only returns from that function, so the check after it
	// is what stops this one from going on without a device. The compiler is set before the map is
	// requested, because requesting the map can start compilation.
	void SetUp() override
	{
		FRenderCoreTest::SetUp();
		if (HasFatalFailure()) return;
		UseTestCompiler();
		ShaderMap = GetGlobalShaderMap(ERHIFeatureLevel::SM5);
		ASSERT_TRUE(ShaderMap);
	}

	// Installs the compiler on the first call, and again whenever another test has left one with a
	// different cache directory. Otherwise the current compiler stays, and tests in one process
	// share its cache. The directory is a function-local static, so its path is the same on every
	// call.
	static void UseTestCompiler()
	{
		static FTestTempDir CacheDir;
		static bool bSet = false;
		if (!bSet || FShaderCompiler::Get().GetCacheDirectory() != FString(CacheDir / "ShaderCache"))
		{
			FShaderCompiler::Set(MakeUnique<FShaderCompiler>(FString(CacheDir / "ShaderCache"), FString("brinefold")));
			bSet = true;
		}
	}

	// Points at a map this fixture does not own. SecondStartCompilesNothing shuts the global maps
	// down and therefore works with pointers it fetches afterwards, not with this one.
	FGlobalShaderMap* ShaderMap = nullptr;
};

// The bytes of a texture as floats.
static std::vector<float> Floats(const TArray<uint8>& Bytes)
{
	// Integer division drops a trailing partial float, and the copy length comes from the vector,
	// so the copy never reads beyond the source bytes.
	std::vector<float> Out(Bytes.size() / 4);
	std::memcpy(Out.data(), Bytes.GetData(), Out.size() * 4);
	return Out;
}

namespace PermutationTest
{
class FA : SHADER_PERMUTATION_BOOL("A");
// The arguments are the first value and the number of values, so B takes 1, 2 and 3.
class FB : SHADER_PERMUTATION_RANGE_INT("B", 1, 3);
class FC : SHADER_PERMUTATION_INT("C", 4);
class FD : SHADER_PERMUTATION_BOOL("D");
// A sparse dimension is numbered by position in its list: the values 1, 4 and 16 have the indices
// 0, 1 and 2.
class FE : SHADER_PERMUTATION_SPARSE_INT("E", 1, 4, 16);
}

TEST(FShaderPermutationDomainTest, IdsComposeWithTheFirstDimensionFastest)
{
	using namespace PermutationTest;
	using FTwo = TShaderPermutationDomain<FA, FB>;
	// Two values of A times three of B.
	static_assert(FTwo::PermutationCount == 6);
	struct FTwoCase { bool A; int32 B; int32 Id; };
	// The id is A + 2 * (B - 1). For A true and B 3 that is 1 + 2 * 2 = 5, the highest of the six
	// ids.
	for (const FTwoCase& C : {FTwoCase{false, 1, 0}, {true, 1, 1}, {false, 2, 2}, {true, 3, 5}, {false, 3, 4}})
	{
		FTwo V;
		V.Set<FA>(C.A);
		V.Set<FB>(C.B);
		EXPECT_EQ(V.ToDimensionValueId(), C.Id) << C.A << " " << C.B;
		// Building a domain from an id must undo the composition and give back the values, not the
		// indices, of each dimension.
		const FTwo Back(C.Id);
		EXPECT_EQ(Back.Get<FA>(), C.A);
		EXPECT_EQ(Back.Get<FB>(), C.B);
	}

	// Weights 1, 4 and 8: each the product of the sizes before it.
	using FThree = TShaderPermutationDomain<FC, FD, FE>;
	// 4 * 2 * 3 permutations.
	static_assert(FThree::PermutationCount == 24);
	FThree V;
	V.Set<FC>(3);
	V.Set<FD>(true);
	V.Set<FE>(16);
	// The value 16 counts as index 2, so the sum is 3 + 4 + 16 = 23, the last valid id.
	EXPECT_EQ(V.ToDimensionValueId(), 3 + 4 * 1 + 8 * 2);
	// Setting one dimension again replaces only its own share: index 0 for E leaves 3 + 4 = 7.
	V.Set<FE>(1);
	EXPECT_EQ(V.ToDimensionValueId(), 3 + 4);
	for (int32 Id = 0; Id < FThree::PermutationCount; ++Id) EXPECT_EQ(FThree(Id).ToDimensionValueId(), Id);

	FShaderCompilerEnvironment Env;
	// Id 11 splits into C index 3, D index 0 and E index 1. The defines carry values, so E becomes
	// 4 and not 1, and a false bool is defined as 0 instead of being left out. Comparing whole
	// maps also rules out extra defines.
	FThree(3 + 4 * 0 + 8 * 1).ModifyCompilationEnvironment(Env);
	const std::map<std::string, std::string> Expected = {{"C", "3"}, {"D", "0"}, {"E", "4"}};
	EXPECT_EQ(Env.GetDefines(), Expected);
}

// The hooks decide which permutations each platform's map holds; the kept
// ones see their permutation's defines and the hook's own.
TEST_F(FGlobalShaderTest, ShouldCompilePermutationFiltersEachPlatform)
{
	const FShaderType* Type = &FPermutedCS::GetStaticType();
	EXPECT_EQ(Type->GetPermutationCount(), 6);
	FGlobalShaderMap* Mobile = GetGlobalShaderMap(ERHIFeatureLevel::ES3_1);
	ASSERT_TRUE(Mobile);
	EXPECT_NE(Mobile, ShaderMap);
	// id = Fast + 2 * (Quality - 1)
	const bool KeptSM5[6] = {true, true, true, true, true, false};
	// Ids 4 and 5 are the two with quality 3. SM5 drops only the fast one, id 5, while ES3_1 drops
	// both, which gives the counts of 5 and 4 checked below.
	const bool KeptES31[6] = {true, true, true, true, false, false};
	for (int32 Id = 0; Id < 6; ++Id)
	{
		EXPECT_EQ(ShaderMap->HasShader(Type, Id), KeptSM5[Id]) << Id;
		EXPECT_EQ(Mobile->HasShader(Type, Id), KeptES31[Id]) << Id;
	}
	EXPECT_EQ(ShaderMap->GetNumShaders(Type), 5);
	EXPECT_EQ(Mobile->GetNumShaders(Type), 4);

	{
		FLogCapture Log;
		FPermutedCS::FPermutationDomain Filtered;
		Filtered.Set<FPermutedCS::FFastDim>(true);
		Filtered.Set<FPermutedCS::FQualityDim>(3);
		// Fast with quality 3 is 1 + 2 * 2 = 5, which SM5 filters out. Asking for it must give an
		// invalid reference and exactly one error that names the type and the id.
		EXPECT_FALSE(TShaderMapRef<FPermutedCS>(ShaderMap, Filtered).IsValid());
		EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"FPermutedCS", "permutation 5"}), 1);
	}

	struct FCase { FGlobalShaderMap* Map; bool bFast; int32 Quality; float FeatureLevel; };
	// The last number is the feature level the shader should report: 3 from the SM5 map and 1 from
	// the mobile one. All three vectors are ones their map keeps.
	for (const FCase& C : {FCase{ShaderMap, true, 2, 3}, FCase{ShaderMap, false, 3, 3}, FCase{Mobile, true, 1, 1}})
	{
		FPermutedCS::FPermutationDomain Vector;
		Vector.Set<FPermutedCS::FFastDim>(C.bFast);
		Vector.Set<FPermutedCS::FQualityDim>(C.Quality);
		TShaderMapRef<FPermutedCS> Shader(C.Map, Vector);
		ASSERT_TRUE(Shader.IsValid());
		EXPECT_EQ(Shader->GetPermutationId(), Vector.ToDimensionValueId());
		// Declared outside the block so that the extracted texture outlives the graph builder and
		// can be read back.
		TRefCountPtr<IPooledRenderTarget> Result;
		{
			FRHICommandList CmdList(*Device);
			FRDGBuilder GraphBuilder(CmdList);
			FRDGTextureRef Output = GraphBuilder.CreateTexture(
				FRDGTextureDesc::Create2D(FIntPoint(1, 1), PF_A32B32G32R32F, FClearValueBinding::Black, TexCreate_UAV), "Output");
			auto* Parameters = GraphBuilder.AllocParameters<FPermutedCS::FParameters>();
			Parameters->Output = GraphBuilder.CreateUAV(Output);
			FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Permuted"), Shader, Parameters, FIntVector(1, 1, 1));
			GraphBuilder.QueueTextureExtraction(Output, &Result);
			GraphBuilder.Execute();
		}
		ASSERT_TRUE(Result);
		const std::vector<float> T = Floats(Device->ReadbackTexture(Result->GetRHI()));
		// The four channels of the single texel hold the fast flag, the quality, a 7 that is the
		// same in all cases, and the feature level.
		const std::vector<float> Expected = {C.bFast ? 1.0f : 0.0f, (float)C.Quality, 7.0f, C.FeatureLevel};
		EXPECT_EQ(T, Expected);
	}
}

// Every member reaches the shader by name, at the offsets the compiled shader
// has, whatever the C++ layout; members it does not use are dropped, and so
// is one whose type does not match (logged).
TEST_F(FGlobalShaderTest, ParametersBindByNameAgainstCpuReference)
{
	// The capture has to start before the shader is looked up, since the error counted for the
	// mismatched member is expected from that lookup.
	FLogCapture Log;
	TShaderMapRef<FBindingsCS> Shader(ShaderMap);
	ASSERT_TRUE(Shader.IsValid());
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"Mismatch"}), 1);

	const FShaderParameterBindings& B = Shader->GetBindings();
	TArray<FString> Dropped = B.GetDroppedMembers();
	// Sorting makes the comparison independent of the order in which the bindings list dropped
	// members; the expected list is alphabetical.
	std::sort(Dropped.begin(), Dropped.end(), [](const FString& X, const FString& Y) { return X.ToStdString() < Y.ToStdString(); });
	const TArray<FString> ExpectedDropped = {"IncludedButUnused", "Mismatch", "NotInShader", "UnusedTexture"};
	EXPECT_EQ(Dropped, ExpectedDropped);
	// Members of the nested struct are bound under a prefixed name, Nested_Offset, whereas Flags,
	// from the included struct, keeps its plain name.
	for (const char* Name : {"Scale", "Tint", "Colors", "Transform", "Count", "Flags", "Nested_Offset", "BindingTest", "BindingTestRef",
	                         "Input", "InputSampler", "Output"})
		EXPECT_TRUE(B.IsBound(Name)) << Name;

	FTextureRHIRef InputTexture = Device->CreateTexture(FRHITextureDesc::Create2D(1, 1, PF_A32B32G32R32F, TexCreate_ShaderResource));
	const float InputTexel[4] = {0.25f, 0.5f, 0.75f, 1.0f};
	ASSERT_TRUE(Device->UploadTexture(InputTexture.Get(), InputTexel, sizeof(InputTexel)));
	const TRefCountPtr<IPooledRenderTarget> ExternalInput = CreateRenderTarget(InputTexture, "Input");

	FMatrix44f Transform;
	// The elements run from -3 to 4.5 in steps of 0.5, all different and exact in a float, so a
	// transposed or shifted matrix changes the result.
	for (int32 R = 0; R < 4; ++R)
		for (int32 C = 0; C < 4; ++C) Transform.M[R][C] = (float)(R * 4 + C) * 0.5f - 3.0f;
	const FVector4f Transformed = Transform.TransformFVector4(FVector4f(1, 2, 3, 1));

	TRefCountPtr<IPooledRenderTarget> Result;
	FRDGTextureRef Unused = nullptr;
	{
		FRHICommandList CmdList(*Device);
		FRDGBuilder GraphBuilder(CmdList);
		FRDGTextureRef Output = GraphBuilder.CreateTexture(
			FRDGTextureDesc::Create2D(FIntPoint(10, 1), PF_A32B32G32R32F, FClearValueBinding::Black, TexCreate_UAV), "Output");
		Unused = GraphBuilder.CreateTexture(
			FRDGTextureDesc::Create2D(FIntPoint(4, 4), PF_A32B32G32R32F, FClearValueBinding::Black, TexCreate_ShaderResource), "Unused");
		auto* P = GraphBuilder.AllocParameters<FBindingsCS::FParameters>();
		P->Scale = 1.5f;
		P->Tint = FVector3f(2, 3, 4);
		P->Colors[0] = FVector4f(5, 6, 7, 8);
		P->Colors[1] = FVector4f(9, 10, 11, 12);
		P->Colors[2] = FVector4f(13, 14, 15, 16);
		P->Transform = Transform;
		P->Count = -17;
		P->Included.Flags = 18;
		P->Included.IncludedButUnused = 99;
		P->Nested.Offset = FVector2f(19, 20);
		// This 21 must not arrive: the shader's last texel is expected to be zero. The 99s given
		// to other unused members likewise appear nowhere in the output.
		P->Mismatch = 21;
		P->NotInShader = 99;
		auto* Uniforms = GraphBuilder.AllocParameters<FBindingTestUniforms>();
		Uniforms->Value = FVector4f(1, 2, 3, 4);
		Uniforms->Multiplier = 0.5f;
		P->BindingTest = GraphBuilder.CreateUniformBuffer(Uniforms);
		FBindingTestRefUniforms RefValue;
		RefValue.Value = FVector4f(22, 23, 24, 25);
		P->BindingTestRef = TUniformBufferRef<FBindingTestRefUniforms>::CreateUniformBufferImmediate(RefValue);
		P->Input = GraphBuilder.RegisterExternalTexture(ExternalInput);
		P->InputSampler = TStaticSamplerState<SF_Point>::GetRHI();
		P->UnusedTexture = Unused;
		P->Output = GraphBuilder.CreateUAV(Output);
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Bindings"), Shader, P, FIntVector(1, 1, 1));
		// The pass neither holds nor tracks what the shader does not bind.
		EXPECT_EQ(P->UnusedTexture, nullptr);
		// Clearing the unbound texture must leave the bound one alone. The two accesses counted
		// below are therefore Input and Output.
		EXPECT_NE(P->Input, nullptr);
		ASSERT_EQ(GraphBuilder.GetPasses().Num(), 1);
		EXPECT_EQ(GraphBuilder.GetPasses()[0]->GetTextureAccesses().Num(), 2);
		GraphBuilder.QueueTextureExtraction(Output, &Result);
		GraphBuilder.Execute();
		EXPECT_EQ(Unused->GetRHI(), nullptr); // never given memory
	}
	ASSERT_TRUE(Result);
	const std::vector<float> T = Floats(Device->ReadbackTexture(Result->GetRHI()));
	// Ten texels of four channels, in the order the shader writes them. The eighth is the graph's
	// uniform buffer, Value times Multiplier: (1, 2, 3, 4) * 0.5 = (0.5, 1, 1.5, 2).
	const std::vector<float> Expected = {
		1.5f, 2, 3, 4,
		5, 6, 7, 8,
		9, 10, 11, 12,
		13, 14, 15, 16,
		Transformed.X, Transformed.Y, Transformed.Z, Transformed.W,
		-17, 18, 19, 20,
		0.25f, 0.5f, 0.75f, 1.0f,
		0.5f, 1, 1.5f, 2,
		22, 23, 24, 25,
		0, 0, 0, 0, // the refused member
	};
	ASSERT_EQ(T.size(), Expected.size());
	// The comparison allows for rounding, because the transformed vector is computed once on the
	// CPU and once on the GPU.
	for (size_t I = 0; I < T.size(); ++I) EXPECT_FLOAT_EQ(T[I], Expected[I]) << "texel " << I / 4 << " channel " << I % 4;
}

// Compiling is the worker pool's job: the map fills when the manager hands the
// results over. A second start with the same sources reads every permutation
// from the cache and compiles none.
TEST_F(FGlobalShaderTest, SecondStartCompilesNothing)
{
	FTestTempDir Dir;
	const FString CacheDir(Dir / "Saved/ShaderCache");
	// The maps go before the compiler is replaced; a map that was already filled would leave the
	// new compiler nothing to do.
	ShutdownGlobalShaderMaps();
	FShaderCompiler::Set(MakeUnique<FShaderCompiler>(CacheDir, FString("brinefold")));

	CompileGlobalShaderMap(ERHIFeatureLevel::SM5);
	EXPECT_TRUE(FShaderCompilingManager::Get().IsCompiling());
	EXPECT_GT(FShaderCompilingManager::Get().GetNumWorkers(), 0);
	// CompileGlobalShaderMap only starts the work. Fetching the map completes it, which is why the
	// manager is busy before this line and idle after it.
	FGlobalShaderMap* First = GetGlobalShaderMap(ERHIFeatureLevel::SM5);
	EXPECT_FALSE(FShaderCompilingManager::Get().IsCompiling());
	const int32 NumShaders = First->GetNumShaders();
	// A lower bound, so adding global shaders does not break the test; the later checks use the
	// actual number.
	EXPECT_GE(NumShaders, 12);
	EXPECT_EQ(FShaderCompiler::Get().GetNumCompiled(), NumShaders);
	EXPECT_EQ(FShaderCompiler::Get().GetNumCacheHits(), 0);
	int32 NumFiles = 0;
	// Searching backwards from position 0 can only match at the start, so this counts the files
	// with the compiler's prefix. One file per compiled permutation is expected.
	for (const auto& E : std::filesystem::directory_iterator(*CacheDir)) NumFiles += E.path().filename().string().rfind("brinefold-", 0) == 0;
	EXPECT_EQ(NumFiles, NumShaders);

	ShutdownGlobalShaderMaps();
	// A new compiler over the same directory starts its counters at zero, as a restarted process
	// would. This time the map is fetched without an explicit compile call.
	FShaderCompiler::Set(MakeUnique<FShaderCompiler>(CacheDir, FString("brinefold")));
	FGlobalShaderMap* Second = GetGlobalShaderMap(ERHIFeatureLevel::SM5);
	EXPECT_EQ(Second->GetNumShaders(), NumShaders);
	EXPECT_EQ(FShaderCompiler::Get().GetNumCompiled(), 0);
	EXPECT_EQ(FShaderCompiler::Get().GetNumCacheHits(), NumShaders);
	// Id 2 is the permutation that is not fast and has quality 2, so a shader read from the cache
	// can be looked up like a compiled one.
	EXPECT_TRUE(TShaderMapRef<FPermutedCS>(Second, 2).IsValid());

	ShutdownGlobalShaderMaps();
	// The current compiler points at this test's own directory, so this call sees a different path
	// and installs the shared one again for later tests.
	UseTestCompiler();
}
