/*
 * Declares the C++ side of the test shaders: each class pairs an entry point with the parameter
 * struct a test fills in. The classes share one shader source, and a define set in
 * ModifyCompilationEnvironment marks which group of shaders a compile is for. Values and resources
 * are matched to the shader by field name, so renaming a field here means renaming it there too.
 * Textures declared through the RDG macros are render graph resources, which lets the graph work
 * out the order of passes from these structs.
 */
#pragma once
#include "CommonRenderResources.h"
#include "GlobalShader.h"
#include "RenderGraphUtils.h"
#include "ShaderParameterMacros.h"

// Global shader types of the tests, in "/Test/GlobalShaderTests.usf".

BEGIN_GLOBAL_SHADER_PARAMETER_STRUCT(FBindingTestUniforms, )
	SHADER_PARAMETER(FVector4f, Value)
	SHADER_PARAMETER(float, Multiplier)
END_GLOBAL_SHADER_PARAMETER_STRUCT()

BEGIN_GLOBAL_SHADER_PARAMETER_STRUCT(FBindingTestRefUniforms, )
	SHADER_PARAMETER(FVector4f, Value)
END_GLOBAL_SHADER_PARAMETER_STRUCT()

BEGIN_SHADER_PARAMETER_STRUCT(FIncludedTestParameters, )
	SHADER_PARAMETER(uint32, Flags)
	SHADER_PARAMETER(float, IncludedButUnused)
END_SHADER_PARAMETER_STRUCT()

BEGIN_SHADER_PARAMETER_STRUCT(FNestedTestParameters, )
	SHADER_PARAMETER(FVector2f, Offset)
END_SHADER_PARAMETER_STRUCT()

class FBindingsCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FBindingsCS);
	// Given only the class and its base, so the parameter struct has to go by the fixed name
	// FParameters in each shader class.
	SHADER_USE_PARAMETER_STRUCT(FBindingsCS, FGlobalShader);
	// Loose values, an array, a matrix, an included and a nested struct, two kinds of uniform
	// buffer reference and graph textures sit side by side, so one dispatch exercises them all. A
	// field the shader does not use may stay in the struct.
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER(float, Scale)
		SHADER_PARAMETER(FVector3f, Tint)
		SHADER_PARAMETER_ARRAY(FVector4f, Colors, [3])
		SHADER_PARAMETER(FMatrix44f, Transform)
		SHADER_PARAMETER(int32, Count)
		SHADER_PARAMETER_STRUCT_INCLUDE(FIncludedTestParameters, Included)
		SHADER_PARAMETER_STRUCT(FNestedTestParameters, Nested)
		SHADER_PARAMETER(int32, Mismatch) // a float in the shader: refused
		SHADER_PARAMETER(float, NotInShader)
		SHADER_PARAMETER_RDG_UNIFORM_BUFFER(FBindingTestUniforms, BindingTest)
		SHADER_PARAMETER_STRUCT_REF(FBindingTestRefUniforms, BindingTestRef)
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, Input)
		SHADER_PARAMETER_SAMPLER(SamplerState, InputSampler)
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, UnusedTexture)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, Output)
	END_SHADER_PARAMETER_STRUCT()
	static void ModifyCompilationEnvironment(const FGlobalShaderPermutationParameters&, FShaderCompilerEnvironment& Env)
	{
		Env.SetDefine("BINDINGS_CS", 1);
	}
};

// Six permutations; the hooks keep five on SM5 and four on ES3_1.
class FPermutedCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FPermutedCS);
	SHADER_USE_PARAMETER_STRUCT(FPermutedCS, FGlobalShader);
	class FFastDim : SHADER_PERMUTATION_BOOL("FAST");
	// Runs through 1, 2 and 3, and Get returns that value rather than an index from zero. With the
	// two states of FAST this makes 2 * 3 = 6 permutations.
	class FQualityDim : SHADER_PERMUTATION_RANGE_INT("QUALITY", 1, 3);
	using FPermutationDomain = TShaderPermutationDomain<FFastDim, FQualityDim>;
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, Output)
	END_SHADER_PARAMETER_STRUCT()

	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters)
	{
		// Unpacks the flat id into one value for each dimension, so the rules below can be written
		// in terms of FAST and QUALITY.
		const FPermutationDomain Vector(Parameters.PermutationId);
		// The fast path has no third quality level; the third level needs SM5.
		if (Vector.Get<FFastDim>() && Vector.Get<FQualityDim>() == 3) return false;
		// On SM5 this leaves qualities 1, 2 and 3 without FAST and 1 and 2 with it, five in all;
		// ES3_1 also loses quality 3 without FAST, leaving four. The FAST check has to come first,
		// as this line alone would accept FAST with quality 3 on SM5.
		return Vector.Get<FQualityDim>() < 3 || IsFeatureLevelSupported(Parameters.Platform, ERHIFeatureLevel::SM5);
	}
	static void ModifyCompilationEnvironment(const FGlobalShaderPermutationParameters&, FShaderCompilerEnvironment& Env)
	{
		Env.SetDefine("PERMUTED_CS", 1);
		// The same for all permutations, so it comes on top of FAST and QUALITY without adding to
		// their number.
		Env.SetDefine("EXTRA", 7);
	}
};

// Expands to a whole member function, so it belongs in the public part of a class and cannot stand
// beside another ModifyCompilationEnvironment with the same signature. It suits shaders that need
// GRAPH_SHADERS and nothing else.
#define BF_GRAPH_TEST_SHADER_ENVIRONMENT \
	static void ModifyCompilationEnvironment(const FGlobalShaderPermutationParameters&, FShaderCompilerEnvironment& Env) \
	{ \
		Env.SetDefine("GRAPH_SHADERS", 1); \
	}

// Has no texture input, so in a graph it can be the first pass of a chain.
class FWriteCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FWriteCS);
	SHADER_USE_PARAMETER_STRUCT(FWriteCS, FGlobalShader);
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER(FIntPoint, Size)
		SHADER_PARAMETER(float, Scale)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, WriteTarget)
	END_SHADER_PARAMETER_STRUCT()
	BF_GRAPH_TEST_SHADER_ENVIRONMENT
};

// Reads Previous and writes WriteTarget, so the graph must run it after whichever pass produced
// Previous. Chained passes each depend on the one before.
class FAccumulateCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FAccumulateCS);
	SHADER_USE_PARAMETER_STRUCT(FAccumulateCS, FGlobalShader);
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER(FIntPoint, Size)
		SHADER_PARAMETER(float, Add)
		SHADER_PARAMETER_RDG_TEXTURE_SRV(Texture2D, Previous)
		SHADER_PARAMETER_RDG_TEXTURE_UAV(RWTexture2D<float4>, WriteTarget)
	END_SHADER_PARAMETER_STRUCT()
	BF_GRAPH_TEST_SHADER_ENVIRONMENT
};

class FReadPS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FReadPS);
	SHADER_USE_PARAMETER_STRUCT(FReadPS, FGlobalShader);
	// The render targets sit in the same struct as Source, so the graph sees from one place what
	// the pass reads and what it writes.
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, Source)
		SHADER_PARAMETER(FVector4f, Bias)
		RENDER_TARGET_BINDING_SLOTS()
	END_SHADER_PARAMETER_STRUCT()
	BF_GRAPH_TEST_SHADER_ENVIRONMENT
};

class FUVPS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FUVPS);
	SHADER_USE_PARAMETER_STRUCT(FUVPS, FGlobalShader);
	// The targets are the only entry: the shader gets no values or textures from C++.
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		RENDER_TARGET_BINDING_SLOTS()
	END_SHADER_PARAMETER_STRUCT()
	BF_GRAPH_TEST_SHADER_ENVIRONMENT
};

class FSlicePS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FSlicePS);
	SHADER_USE_PARAMETER_STRUCT(FSlicePS, FGlobalShader);
	BEGIN_SHADER_PARAMETER_STRUCT(FParameters, )
		SHADER_PARAMETER(float, Intensity)
		RENDER_TARGET_BINDING_SLOTS()
	END_SHADER_PARAMETER_STRUCT()
	static void ModifyCompilationEnvironment(const FGlobalShaderPermutationParameters&, FShaderCompilerEnvironment& Env)
	{
		// Set on its own instead of through the shared macro, so GRAPH_SHADERS is not defined by
		// this hook.
		Env.SetDefine("SLICE_PS", 1);
	}
};
