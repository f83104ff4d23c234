#pragma once
#include "RHIShader.h"
#include "ShaderParameterBindings.h"
#include "ShaderPermutation.h"
#include "UObject/NameTypes.h"

class FShader;
class FShaderType;
class FGlobalShaderMap;

// What the hooks of a shader type are asked about: one permutation of the
// type on one shader platform.
struct FGlobalShaderPermutationParameters
{
	const FName GlobalShaderName;
	const EShaderPlatform Platform;
	const int32 PermutationId;

	FGlobalShaderPermutationParameters(FName InGlobalShaderName, EShaderPlatform InPlatform, int32 InPermutationId)
		: GlobalShaderName(InGlobalShaderName), Platform(InPlatform), PermutationId(InPermutationId) {}
};
using FShaderPermutationParameters = FGlobalShaderPermutationParameters;

// A registered kind of shader: where its source is, which entry point and
// stage it compiles, how many permutations it has, and its hooks.
class RENDERCORE_API FShaderType
{
public:
	struct FCompiledShaderInitializer
	{
		const FShaderType* Type = nullptr;
		int32 PermutationId = 0;
		FShaderRHIRef RHIShader;
	};
	using FConstructCompiled = FShader* (*)(const FCompiledShaderInitializer&);
	using FShouldCompilePermutation = bool (*)(const FGlobalShaderPermutationParameters&);
	using FModifyCompilationEnvironment = void (*)(const FGlobalShaderPermutationParameters&, FShaderCompilerEnvironment&);
	using FGetRootParametersMetadata = const FShaderParametersMetadata* (*)();

	FShaderType(const char* InName, const char* InSourceFilename, const char* InFunctionName, EShaderFrequency InFrequency,
	            int32 InPermutationCount, FConstructCompiled InConstruct, FShouldCompilePermutation InShouldCompile,
	            FModifyCompilationEnvironment InModifyEnvironment, FGetRootParametersMetadata InGetRootParameters);
	virtual ~FShaderType() = default;

	const char* GetName() const { return Name; }
	FName GetFName() const { return FName(Name); }
	const char* GetShaderFilename() const { return SourceFilename; }
	const char* GetFunctionName() const { return FunctionName; }
	EShaderFrequency GetFrequency() const { return Frequency; }
	int32 GetPermutationCount() const { return PermutationCount; }
	const FShaderParametersMetadata* GetRootParametersMetadata() const { return GetRootParameters ? GetRootParameters() : nullptr; }

	bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters) const { return ShouldCompile(Parameters); }
	// The permutation's defines, then the type's own changes.
	void ModifyCompilationEnvironment(const FGlobalShaderPermutationParameters& Parameters, FShaderCompilerEnvironment& Environment) const
	{
		ModifyEnvironment(Parameters, Environment);
	}
	FShader* ConstructCompiled(const FCompiledShaderInitializer& Initializer) const { return Construct(Initializer); }

	// Every registered type, made by their getters on first call.
	static TArray<FShaderType*> GetTypeList();
	static FShaderType* GetShaderTypeByName(const FString& Name);

private:
	const char* Name;
	const char* SourceFilename;
	const char* FunctionName;
	EShaderFrequency Frequency;
	int32 PermutationCount;
	FConstructCompiled Construct;
	FShouldCompilePermutation ShouldCompile;
	FModifyCompilationEnvironment ModifyEnvironment;
	FGetRootParametersMetadata GetRootParameters;
};

// Static registration of a shader type's getter, before main.
struct RENDERCORE_API FShaderTypeRegistration
{
	explicit FShaderTypeRegistration(FShaderType& (*Getter)());
};

// A compiled permutation of a shader type on the device, with its parameter
// structure bound to the compiled shader.
class RENDERCORE_API FShader
{
public:
	using FPermutationDomain = FShaderPermutationNone;
	using CompiledShaderInitializerType = FShaderType::FCompiledShaderInitializer;

	FShader() = default;
	explicit FShader(const CompiledShaderInitializerType& Initializer);
	virtual ~FShader() = default;
	FShader(const FShader&) = delete;
	FShader& operator=(const FShader&) = delete;

	const FShaderType* GetType() const { return Type; }
	int32 GetPermutationId() const { return PermutationId; }
	const FShaderRHIRef& GetRHIShader() const { return RHIShader; }
	EShaderFrequency GetFrequency() const { return RHIShader ? RHIShader->GetFrequency() : SF_NumFrequencies; }
	const FShaderParameterBindings& GetBindings() const { return Bindings; }

	static const FShaderParametersMetadata* GetRootParametersMetadata() { return nullptr; }

protected:
	// Binds every member of the structure to the compiled shader by name.
	void BindForRootShaderParameters(const FShaderParametersMetadata* Metadata);

private:
	const FShaderType* Type = nullptr;
	int32 PermutationId = 0;
	FShaderRHIRef RHIShader;
	FShaderParameterBindings Bindings;
};

// A shader found in a shader map, typed.
template <typename ShaderType>
class TShaderRef
{
public:
	TShaderRef() = default;
	explicit TShaderRef(ShaderType* InShader) : Shader(InShader) {}
	template <typename OtherType>
	TShaderRef(const TShaderRef<OtherType>& Other) : Shader(Other.GetShader()) {}

	bool IsValid() const { return Shader != nullptr; }
	bool IsNull() const { return Shader == nullptr; }
	explicit operator bool() const { return IsValid(); }
	ShaderType* GetShader() const { return Shader; }
	ShaderType* operator->() const { return Shader; }
	ShaderType& operator*() const { return *Shader; }

	FRHIShader* GetRHIShaderBase() const { return Shader ? Shader->GetRHIShader().Get() : nullptr; }
	FRHIShader* GetComputeShader() const { return GetRHIShaderOf(SF_Compute).Get(); }
	FShaderRHIRef GetVertexShader() const { return GetRHIShaderOf(SF_Vertex); }
	FShaderRHIRef GetPixelShader() const { return GetRHIShaderOf(SF_Pixel); }
	FShaderRHIRef GetGeometryShader() const { return GetRHIShaderOf(SF_Geometry); }

private:
	FShaderRHIRef GetRHIShaderOf(EShaderFrequency Frequency) const
	{
		if (!Shader) return nullptr;
		checkf(Shader->GetFrequency() == Frequency, "%s is a %s shader", Shader->GetType()->GetName(), GetShaderFrequencyString(Shader->GetFrequency()));
		return Shader->GetRHIShader();
	}
	ShaderType* Shader = nullptr;
};
