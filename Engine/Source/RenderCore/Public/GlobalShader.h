#pragma once
#include "Shader.h"
#include <map>
#include <memory>
#include <mutex>

class FVulkanDevice;
struct FShaderCompilerOutput;

using FGlobalShaderType = FShaderType;

// The base of shaders that belong to no material: their types are registered
// statically and every permutation their hooks keep is compiled into the
// global shader map of each feature level.
//
//   class FMyCS : public FGlobalShader
//   {
//       DECLARE_GLOBAL_SHADER(FMyCS);
//       SHADER_USE_PARAMETER_STRUCT(FMyCS, FGlobalShader);
//       class FFastDim : SHADER_PERMUTATION_BOOL("FAST");
//       using FPermutationDomain = TShaderPermutationDomain<FFastDim>;
//       BEGIN_SHADER_PARAMETER_STRUCT(FParameters, ) ... END_SHADER_PARAMETER_STRUCT()
//       static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters);
//   };
//   IMPLEMENT_GLOBAL_SHADER(FMyCS, "/Engine/Private/My.usf", "MainCS", SF_Compute);
class RENDERCORE_API FGlobalShader : public FShader
{
public:
	using ShaderMetaType = FGlobalShaderType;

	FGlobalShader() = default;
	explicit FGlobalShader(const CompiledShaderInitializerType& Initializer) : FShader(Initializer) {}

	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters&) { return true; }
	static void ModifyCompilationEnvironment(const FGlobalShaderPermutationParameters&, FShaderCompilerEnvironment&) {}
};

#define DECLARE_GLOBAL_SHADER(ShaderClass) \
	public: \
		using ShaderMetaType = FGlobalShaderType; \
		static FGlobalShaderType& GetStaticType(); \
		static FShader* ConstructCompiledInstance(const FShaderType::FCompiledShaderInitializer& Initializer) \
		{ \
			return new ShaderClass(Initializer); \
		}
#define DECLARE_SHADER_TYPE(ShaderClass, ShaderMetaTypeShortcut) DECLARE_GLOBAL_SHADER(ShaderClass)

// Constructors that bind every member of the class's FParameters to the
// compiled shader by name.
#define SHADER_USE_PARAMETER_STRUCT(ShaderClass, ShaderParentClass) \
	public: \
		ShaderClass() = default; \
		explicit ShaderClass(const FShaderType::FCompiledShaderInitializer& Initializer) : ShaderParentClass(Initializer) \
		{ \
			this->BindForRootShaderParameters(ShaderClass::GetRootParametersMetadata()); \
		} \
		static const FShaderParametersMetadata* GetRootParametersMetadata() { return FParameters::FTypeInfo::GetStructMetadata(); }

// For shaders without a parameter structure of their own.
#define SHADER_USE_ROOT_PARAMETER_STRUCT(ShaderClass, ShaderParentClass) SHADER_USE_PARAMETER_STRUCT(ShaderClass, ShaderParentClass)

#define IMPLEMENT_GLOBAL_SHADER(ShaderClass, SourceFilename, FunctionName, Frequency) \
	FGlobalShaderType& ShaderClass::GetStaticType() \
	{ \
		static FGlobalShaderType Type(#ShaderClass, SourceFilename, FunctionName, Frequency, ShaderClass::FPermutationDomain::PermutationCount, \
			&ShaderClass::ConstructCompiledInstance, \
			[](const FGlobalShaderPermutationParameters& P) { return ShaderClass::ShouldCompilePermutation(P); }, \
			[](const FGlobalShaderPermutationParameters& P, FShaderCompilerEnvironment& E) \
			{ \
				ShaderClass::FPermutationDomain(P.PermutationId).ModifyCompilationEnvironment(E); \
				ShaderClass::ModifyCompilationEnvironment(P, E); \
			}, \
			&ShaderClass::GetRootParametersMetadata); \
		return Type; \
	} \
	static FShaderTypeRegistration zzShaderTypeRegistration##ShaderClass(&ShaderClass::GetStaticType)
#define IMPLEMENT_SHADER_TYPE(TemplatePrefix, ShaderClass, SourceFilename, FunctionName, Frequency) \
	IMPLEMENT_GLOBAL_SHADER(ShaderClass, SourceFilename, FunctionName, Frequency)

// The compiled global shaders of one shader platform. Compiled outputs stay
// for the life of the map; the shader objects on the device are made on first
// look-up and released when their device goes.
class RENDERCORE_API FGlobalShaderMap
{
public:
	explicit FGlobalShaderMap(EShaderPlatform InPlatform) : Platform(InPlatform) {}
	~FGlobalShaderMap();

	EShaderPlatform GetShaderPlatform() const { return Platform; }

	// Null, with the reason logged, when the permutation was not compiled
	// (filtered out or failed) or no device is there.
	FShader* GetShader(const FShaderType* Type, int32 PermutationId) const;
	template <typename ShaderType>
	TShaderRef<ShaderType> GetShader(int32 PermutationId = 0) const
	{
		return TShaderRef<ShaderType>(static_cast<ShaderType*>(GetShader(&ShaderType::GetStaticType(), PermutationId)));
	}
	template <typename ShaderType>
	TShaderRef<ShaderType> GetShader(const typename ShaderType::FPermutationDomain& PermutationVector) const
	{
		return GetShader<ShaderType>(PermutationVector.ToDimensionValueId());
	}

	// Compiled successfully (a failed compile is kept too, so it is not retried).
	bool HasShader(const FShaderType* Type, int32 PermutationId) const;
	// Permutations compiled successfully, of one type or of all.
	int32 GetNumShaders(const FShaderType* Type = nullptr) const;
	bool IsCompilePending(const FShaderType* Type, int32 PermutationId) const;

	// Internal: the compile jobs' results, and the device's going.
	void MarkPending(const FShaderType* Type, int32 PermutationId);
	void AddCompiledShader(const FShaderType* Type, int32 PermutationId, std::shared_ptr<FShaderCompilerOutput> Output);
	void ReleaseDeviceShaders(FVulkanDevice& Device);

private:
	struct FEntry
	{
		std::shared_ptr<FShaderCompilerOutput> Output; // null while the compile is pending
		TUniquePtr<FShader> Shader;
		FVulkanDevice* Device = nullptr;
	};
	using FKey = std::pair<const FShaderType*, int32>;

	EShaderPlatform Platform;
	mutable std::mutex Mutex;
	mutable std::map<FKey, FEntry> Entries;
};

// Submits a compile job to the shader-compilation manager's workers for every
// permutation of every registered global shader type that its hooks keep for
// the feature level's platform and that the map does not hold yet. Results
// enter the map on the game thread (FinishAllCompilation waits for them).
RENDERCORE_API void CompileGlobalShaderMap(ERHIFeatureLevel::Type FeatureLevel, bool bRefreshShaderMap = false);
// The map of the feature level; compiles it first (and waits) when nothing was submitted for it yet.
RENDERCORE_API FGlobalShaderMap* GetGlobalShaderMap(ERHIFeatureLevel::Type FeatureLevel);
// Frees every map (after waiting for outstanding compiles); the next request compiles again.
RENDERCORE_API void ShutdownGlobalShaderMaps();

// A global shader of a permutation from a map; invalid (logged) when missing.
template <typename ShaderType>
class TShaderMapRef : public TShaderRef<ShaderType>
{
public:
	explicit TShaderMapRef(const FGlobalShaderMap* ShaderMap)
		: TShaderRef<ShaderType>(ShaderMap ? ShaderMap->GetShader<ShaderType>(0) : TShaderRef<ShaderType>()) {}
	TShaderMapRef(const FGlobalShaderMap* ShaderMap, const typename ShaderType::FPermutationDomain& PermutationVector)
		: TShaderRef<ShaderType>(ShaderMap ? ShaderMap->GetShader<ShaderType>(PermutationVector) : TShaderRef<ShaderType>()) {}
	TShaderMapRef(const FGlobalShaderMap* ShaderMap, int32 PermutationId)
		: TShaderRef<ShaderType>(ShaderMap ? ShaderMap->GetShader<ShaderType>(PermutationId) : TShaderRef<ShaderType>()) {}
};
