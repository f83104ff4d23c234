/*
 * Compiles the registered shader types into one map per shader platform and creates the device's
 * shaders from those maps on demand. Types enter through FShaderTypeRegistration;
 * CompileGlobalShaderMap turns their permutations into jobs whose Finish callbacks store the
 * output, and GetShader builds the RHI shader at look-up. GetGlobalShaderMap ties the steps
 * together: it submits the jobs if that has not happened yet and waits for the results. One lock
 * guards the table of maps and another the entries of a map; where both are held, the table's lock
 * is taken first.
 */
#include "GlobalShader.h"
#include "ShaderCompiler.h"
#include "ShaderCompilingManager.h"
#include "VulkanDevice.h"

namespace
{
struct FShaderTypeRegistry
{
	std::mutex Mutex;
	TArray<FShaderType& (*)()> Getters;
};
// A function-local static is built at first use, so registrations that run during static
// initialisation find it ready whatever order the source files are initialised in.
FShaderTypeRegistry& TypeRegistry()
{
	static FShaderTypeRegistry R;
	return R;
}

// Indexed by shader platform and guarded by Mutex. The maps are owned here as raw pointers and
// deleted at a refresh or at shutdown.
struct FGlobalShaderMaps
{
	std::mutex Mutex;
	FGlobalShaderMap* Maps[SP_NumPlatforms] = {};
	bool bSubmitted[SP_NumPlatforms] = {};
	int32 DeviceListener = 0;
};
FGlobalShaderMaps& Maps()
{
	static FGlobalShaderMaps M;
	return M;
}

const char* GetShaderPlatformName(EShaderPlatform Platform)
{
	switch (Platform)
	{
	case SP_VULKAN_ES3_1: return "SP_VULKAN_ES3_1";
	case SP_VULKAN_SM5: return "SP_VULKAN_SM5";
	case SP_VULKAN_SM6: return "SP_VULKAN_SM6";
	default: return "SP_Unknown";
	}
}

// What every global shader of a platform sees.
void SetPlatformDefines(EShaderPlatform Platform, FShaderCompilerEnvironment& Env)
{
	Env.SetDefine("FEATURE_LEVEL_ES3_1", (int32)ERHIFeatureLevel::ES3_1);
	Env.SetDefine("FEATURE_LEVEL_SM5", (int32)ERHIFeatureLevel::SM5);
	Env.SetDefine("FEATURE_LEVEL_SM6", (int32)ERHIFeatureLevel::SM6);
	Env.SetDefine("FEATURE_LEVEL", (int32)GetMaxSupportedFeatureLevel(Platform));
	// Everything but ES3_1 counts as the SM5 profile, so SP_VULKAN_SM6 also gets
	// VULKAN_PROFILE_SM5 = 1; shaders tell SM5 from SM6 by FEATURE_LEVEL.
	Env.SetDefine("VULKAN_PROFILE_SM5", Platform != SP_VULKAN_ES3_1);
	Env.SetDefine("VULKAN_PROFILE_ES3_1", Platform == SP_VULKAN_ES3_1);
}

void EnsureDeviceListener()
{
	// Called with the maps' lock held.
	if (Maps().DeviceListener) return;
	// The handle doubles as the "already registered" flag. Without the listener, cached shaders
	// would outlive the device that made them.
	Maps().DeviceListener = FVulkanDevice::AddDestroyListener([](FVulkanDevice& Device)
	{
		std::lock_guard Lock(Maps().Mutex);
		for (FGlobalShaderMap* Map : Maps().Maps)
			if (Map) Map->ReleaseDeviceShaders(Device);
	});
}
}

FShaderType::FShaderType(const char* InName, const char* InSourceFilename, const char* InFunctionName, EShaderFrequency InFrequency,
                         int32 InPermutationCount, FConstructCompiled InConstruct, FShouldCompilePermutation InShouldCompile,
                         FModifyCompilationEnvironment InModifyEnvironment, FGetRootParametersMetadata InGetRootParameters)
	: Name(InName), SourceFilename(InSourceFilename), FunctionName(InFunctionName), Frequency(InFrequency), PermutationCount(InPermutationCount),
	  Construct(InConstruct), ShouldCompile(InShouldCompile), ModifyEnvironment(InModifyEnvironment), GetRootParameters(InGetRootParameters)
{
}

// Stores the getter without calling it, so registering does not construct the shader type.
FShaderTypeRegistration::FShaderTypeRegistration(FShaderType& (*Getter)())
{
	std::lock_guard Lock(TypeRegistry().Mutex);
	TypeRegistry().Getters.Add(Getter);
}

TArray<FShaderType*> FShaderType::GetTypeList()
{
	// The getters are copied under the lock and called outside it: the mutex is not recursive, so
	// a getter that registered another type would otherwise deadlock.
	TArray<FShaderType& (*)()> Getters;
	{
		std::lock_guard Lock(TypeRegistry().Mutex);
		Getters = TypeRegistry().Getters;
	}
	TArray<FShaderType*> Types;
	for (auto Getter : Getters) Types.Add(&Getter());
	return Types;
}

FShaderType* FShaderType::GetShaderTypeByName(const FString& Name)
{
	for (FShaderType* T : GetTypeList())
		if (Name == T->GetName()) return T;
	return nullptr;
}

FShader::FShader(const CompiledShaderInitializerType& Initializer)
	: Type(Initializer.Type), PermutationId(Initializer.PermutationId), RHIShader(Initializer.RHIShader)
{
}

void FShader::BindForRootShaderParameters(const FShaderParametersMetadata* Metadata)
{
	// Without an RHI shader there is no reflection to match the metadata against, and Bindings
	// stays as it was.
	if (!RHIShader) return;
	Bindings.Bind(Metadata, RHIShader->GetReflection(), RHIShader->GetDebugName());
}

FGlobalShaderMap::~FGlobalShaderMap() = default;

// Returns null, with the reason logged, when the permutation has no entry, is still compiling or
// has no device. Otherwise the shader is created at the first look-up and cached in the entry,
// which keeps ownership; callers must not delete it.
FShader* FGlobalShaderMap::GetShader(const FShaderType* Type, int32 PermutationId) const
{
	std::lock_guard Lock(Mutex);
	auto It = Entries.find({Type, PermutationId});
	if (It == Entries.end())
	{
		UE_LOG(LogShaderCompilers, Error, "%s permutation %d is not in the global shader map of %s: it was not compiled for it",
		       Type ? Type->GetName() : "(null)", PermutationId, GetShaderPlatformName(Platform));
		return nullptr;
	}
	FEntry& E = It->second;
	if (!E.Output)
	{
		UE_LOG(LogShaderCompilers, Error, "%s permutation %d is still compiling", Type->GetName(), PermutationId);
		return nullptr;
	}
	if (!E.Output->bSucceeded) return nullptr; // the compile logged why
	FVulkanDevice* Device = FVulkanDevice::GetCurrent();
	if (!Device)
	{
		UE_LOG(LogShaderCompilers, Error, "%s permutation %d: no device to create the shader on", Type->GetName(), PermutationId);
		return nullptr;
	}
	// The cached shader counts only for the device it was made on. With another device current it
	// is dropped and rebuilt from the same compiler output, without compiling again.
	if (E.Shader && E.Device == Device) return E.Shader.get();
	E.Shader.reset();
	FShaderType::FCompiledShaderInitializer Init;
	Init.Type = Type;
	Init.PermutationId = PermutationId;
	Init.RHIShader = Device->CreateShader(*E.Output, FString::Printf("%s/%d", Type->GetName(), PermutationId));
	// The entry now has no shader, so the next look-up tries the creation again.
	if (!Init.RHIShader) return nullptr;
	E.Shader.reset(Type->ConstructCompiled(Init));
	E.Device = Device;
	return E.Shader.get();
}

bool FGlobalShaderMap::HasShader(const FShaderType* Type, int32 PermutationId) const
{
	std::lock_guard Lock(Mutex);
	auto It = Entries.find({Type, PermutationId});
	return It != Entries.end() && It->second.Output && It->second.Output->bSucceeded;
}

int32 FGlobalShaderMap::GetNumShaders(const FShaderType* Type) const
{
	std::lock_guard Lock(Mutex);
	int32 N = 0;
	// A null Type counts the successful permutations of all types; pending and failed ones add 0.
	for (const auto& [Key, E] : Entries)
		N += (!Type || Key.first == Type) && E.Output && E.Output->bSucceeded;
	return N;
}

bool FGlobalShaderMap::IsCompilePending(const FShaderType* Type, int32 PermutationId) const
{
	std::lock_guard Lock(Mutex);
	auto It = Entries.find({Type, PermutationId});
	return It != Entries.end() && !It->second.Output;
}

void FGlobalShaderMap::MarkPending(const FShaderType* Type, int32 PermutationId)
{
	std::lock_guard Lock(Mutex);
	// operator[] inserts an entry whose Output is null, which is what "pending" means to GetShader
	// and IsCompilePending. An entry that already exists is left unchanged.
	Entries[{Type, PermutationId}];
}

void FGlobalShaderMap::AddCompiledShader(const FShaderType* Type, int32 PermutationId, std::shared_ptr<FShaderCompilerOutput> Output)
{
	std::lock_guard Lock(Mutex);
	FEntry& E = Entries[{Type, PermutationId}];
	E.Output = std::move(Output);
	// A shader built from the previous output must go, or GetShader would keep returning it.
	E.Shader.reset();
	E.Device = nullptr;
}

// Drops only the shaders made on Device. The compiler output stays, so a later device can create
// them anew.
void FGlobalShaderMap::ReleaseDeviceShaders(FVulkanDevice& Device)
{
	std::lock_guard Lock(Mutex);
	for (auto& [Key, E] : Entries)
		if (E.Device == &Device)
		{
			E.Shader.reset();
			E.Device = nullptr;
		}
}

void CompileGlobalShaderMap(ERHIFeatureLevel::Type FeatureLevel, bool bRefreshShaderMap)
{
	const EShaderPlatform Platform = GetFeatureLevelShaderPlatform(FeatureLevel);
	if (bRefreshShaderMap)
	{
		// Waits before taking the lock: the Finish callbacks lock the same mutex, so waiting with
		// it held could deadlock. Pointers to the old map, and the shaders in it, are invalid
		// after this block.
		FShaderCompilingManager::Get().FinishAllCompilation();
		std::lock_guard Lock(Maps().Mutex);
		delete Maps().Maps[Platform];
		Maps().Maps[Platform] = nullptr;
	}
	FGlobalShaderMap* Map = nullptr;
	{
		std::lock_guard Lock(Maps().Mutex);
		EnsureDeviceListener();
		if (!Maps().Maps[Platform]) Maps().Maps[Platform] = new FGlobalShaderMap(Platform);
		Map = Maps().Maps[Platform];
		Maps().bSubmitted[Platform] = true;
	}

	FShaderCompiler* Compiler = &FShaderCompiler::Get();
	TArray<FShaderCompileJob> Jobs;
	int32 NumSkipped = 0;
	for (FShaderType* Type : FShaderType::GetTypeList())
		for (int32 Id = 0; Id < Type->GetPermutationCount(); ++Id)
		{
			const FGlobalShaderPermutationParameters Parameters(Type->GetFName(), Platform, Id);
			if (!Type->ShouldCompilePermutation(Parameters))
			{
				++NumSkipped;
				continue;
			}
			// Makes repeated calls cheap: finished and pending permutations are not queued twice.
			// A failed one is neither, so another call compiles it again.
			if (Map->HasShader(Type, Id) || Map->IsCompilePending(Type, Id)) continue;
			FShaderCompilerInput Input;
			Input.VirtualSourceFilePath = Type->GetShaderFilename();
			Input.EntryPointName = Type->GetFunctionName();
			Input.Frequency = Type->GetFrequency();
			SetPlatformDefines(Platform, Input.Environment);
			Type->ModifyCompilationEnvironment(Parameters, Input.Environment);
			Input.DebugName = FString::Printf("%s/%d (%s)", Type->GetName(), Id, GetShaderPlatformName(Platform));
			Map->MarkPending(Type, Id);
			// Shared by both callbacks: Work fills it, then Finish hands it to the map. Input is
			// captured by value because it goes out of scope before the job runs.
			auto Output = std::make_shared<FShaderCompilerOutput>();
			FShaderCompileJob& Job = Jobs.AddDefaulted_GetRef();
			Job.Name = Input.DebugName;
			Job.Work = [Compiler, Input, Output] { Compiler->Compile(Input, *Output); };
			Job.Finish = [Platform, Map, Type, Id, Output]
			{
				std::lock_guard Lock(Maps().Mutex);
				// The map may have been refreshed in between; results for an old one are dropped.
				if (Maps().Maps[Platform] == Map) Map->AddCompiledShader(Type, Id, Output);
			};
		}
	UE_LOG(LogShaderCompilers, Log, "Global shaders for %s: %d permutations to compile, %d filtered out by their types",
	       GetShaderPlatformName(Platform), Jobs.Num(), NumSkipped);
	FShaderCompilingManager::Get().SubmitJobs(std::move(Jobs));
}

FGlobalShaderMap* GetGlobalShaderMap(ERHIFeatureLevel::Type FeatureLevel)
{
	const EShaderPlatform Platform = GetFeatureLevelShaderPlatform(FeatureLevel);
	bool bSubmitted = false;
	{
		std::lock_guard Lock(Maps().Mutex);
		bSubmitted = Maps().bSubmitted[Platform];
	}
	// Called after the lock is released, since CompileGlobalShaderMap locks the same mutex.
	if (!bSubmitted) CompileGlobalShaderMap(FeatureLevel);
	// Look-ups need finished results: wait for the outstanding ones.
	if (FShaderCompilingManager::Get().IsCompiling()) FShaderCompilingManager::Get().FinishAllCompilation();
	std::lock_guard Lock(Maps().Mutex);
	return Maps().Maps[Platform];
}

void ShutdownGlobalShaderMaps()
{
	// Outstanding jobs must finish first, while the maps their callbacks refer to still exist.
	// Clearing bSubmitted lets a later GetGlobalShaderMap compile from scratch.
	FShaderCompilingManager::Get().FinishAllCompilation();
	std::lock_guard Lock(Maps().Mutex);
	for (int32 P = 0; P < SP_NumPlatforms; ++P)
	{
		delete Maps().Maps[P];
		Maps().Maps[P] = nullptr;
		Maps().bSubmitted[P] = false;
	}
}
