/*
 * Gives engine tests classes that log their lifecycle calls, maps built by code, a temporary
 * project folder and a recorder for trace events. The fixture actors, game mode and world
 * subsystem append to one global event list, which a test clears and then compares as a joined
 * string. Map builders are registered before the engine opens the map; two engine hooks then find
 * them by short name or package path. The destructors undo the hooks and the trace listener, so
 * the maps object must outlive the engine that uses it.
 */
#include "Engine/AssetLoader.h"
#include "EngineTestFixtures.h"
#include "EngineTrace.h"
#include "Misc/Paths.h"

std::vector<std::string> GEngineTestEvents;
bool GEnableTestWorldSubsystem = false;
bool UTestWorldSubsystem::bTickWhenPaused = false;
int32 UTestEngineSubsystem::Initialized = 0;
int32 UTestEngineSubsystem::Deinitialized = 0;

void RecordEngineTestEvent(const std::string& Event) { GEngineTestEvents.push_back(Event); }

std::string JoinEvents(const std::vector<std::string>& Events)
{
	std::string Out;
	// The space depends on Out already having text, so {"A", "B"} gives "A B" and an empty list
	// gives "".
	for (const std::string& E : Events) Out += (Out.empty() ? "" : " ") + E;
	return Out;
}

IMPLEMENT_UCLASS(ATestOrderActor, "/Script/EngineTests", CLASS_None, nullptr)
{
	BF_PROPERTY(Value, CPF_Edit);
	BF_EVENT(ReceiveBeginPlay, FUNC_Public);
	BF_EVENT_PARAMS(ReceiveTick, FUNC_Public, (float), "DeltaSeconds");
	BF_EVENT_PARAMS(ReceiveEndPlay, FUNC_Public, (EEndPlayReason::Type), "EndPlayReason");
}

ATestOrderActor::ATestOrderActor() { PrimaryActorTick.bCanEverTick = true; }

void ATestOrderActor::BeginPlay()
{
	// Noted before the base call, so this entry precedes whatever the base call records.
	RecordEngineTestEvent("BeginPlay:" + std::string(*GetName()));
	Super::BeginPlay();
}

void ATestOrderActor::EndPlay(EEndPlayReason::Type Reason)
{
	RecordEngineTestEvent("EndPlay:" + std::string(*GetName()));
	Super::EndPlay(Reason);
}

void ATestOrderActor::Tick(float DeltaSeconds)
{
	++Ticks;
	LastDelta = DeltaSeconds;
	Super::Tick(DeltaSeconds);
}

IMPLEMENT_UCLASS(ATestNoSuperActor, "/Script/EngineTests", CLASS_None, nullptr)
{
	BF_EVENT(ReceiveBeginPlay, FUNC_Public);
}

ATestNoSuperActor::ATestNoSuperActor() { PrimaryActorTick.bCanEverTick = true; }

void ATestNoSuperActor::BeginPlay() { RecordEngineTestEvent("NoSuperBeginPlay"); }

IMPLEMENT_UCLASS(ATestGameMode, "/Script/EngineTests", CLASS_None, nullptr) {}

void ATestGameMode::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
	// Empty options still leave the second colon: "InitGame:L_Order:" against
	// "InitGame:L_Second:?speed=2".
	RecordEngineTestEvent("InitGame:" + std::string(*MapName) + ":" + std::string(*Options));
	Super::InitGame(MapName, Options, ErrorMessage);
}

void ATestGameMode::BeginPlay()
{
	RecordEngineTestEvent("GameModeBeginPlay");
	Super::BeginPlay();
}

void ATestGameMode::EndPlay(EEndPlayReason::Type Reason)
{
	RecordEngineTestEvent("GameModeEndPlay");
	Super::EndPlay(Reason);
}

IMPLEMENT_UCLASS(UTestWorldSubsystem, "/Script/EngineTests", CLASS_None, nullptr) {}

bool UTestWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	// The flag must be set before the world is made, and it is global, so a test has to clear it
	// again.
	return GEnableTestWorldSubsystem && Super::ShouldCreateSubsystem(Outer);
}

void UTestWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// The field starts as true, so a test that expects false also fails when this method never
	// ran.
	bWorldInitializedDuringInitialize = GetWorld()->bIsWorldInitialized;
	RecordEngineTestEvent("SubsystemInit:" + std::string(*GetWorld()->GetName()));
}

void UTestWorldSubsystem::Deinitialize()
{
	RecordEngineTestEvent("SubsystemDeinit");
	Super::Deinitialize();
}

void UTestWorldSubsystem::OnWorldBeginPlay(UWorld& InWorld) { RecordEngineTestEvent("SubsystemBeginPlay"); }

void UTestWorldSubsystem::Tick(float DeltaTime) { ++Ticks; }

IMPLEMENT_UCLASS(UTestEngineSubsystem, "/Script/EngineTests", CLASS_None, nullptr) {}

// Static counters outlive the subsystem object and can be read after shutdown, but they add up
// across engines until a test zeroes them.
void UTestEngineSubsystem::Initialize(FSubsystemCollectionBase& Collection) { ++Initialized; }
void UTestEngineSubsystem::Deinitialize() { ++Deinitialized; }

// ---------------------------------------------------------------------------

FTestMaps::FTestMaps()
{
	// The old hooks are kept for the destructor, and the loader also falls back to the old one for
	// paths without a builder. Nested instances must be destroyed in reverse order, or a stale
	// hook is put back.
	PreviousLoader = FAssetLoader::CodePackageHook;
	PreviousResolver = UEngine::ResolveMapNameHook;
	// Both hooks capture this, so the object must stay at its address while they are installed.
	FAssetLoader::CodePackageHook = [this](const FString& Path) -> UObject* {
		FString Package = Path, Object;
		Path.Split(".", &Package, &Object);
		auto It = Builders.find(std::string(*Package));
		if (It == Builders.end()) return PreviousLoader ? PreviousLoader(Path) : nullptr;
		Loads.push_back(std::string(*Package));
		int32 Slash;
		Package.FindLastChar('/', Slash);
		// For "/Game/Maps/L_A" the last slash is at index 10, so the world is named by what
		// follows from index 11, "L_A".
		UPackage* Pkg = CreatePackage(*Package);
		UWorld* World = UWorld::CreateWorld(EWorldType::None, false, FName(Package.RightChop(Slash + 1)), Pkg, false, true);
		It->second(World);
		return World;
	};
	UEngine::ResolveMapNameHook = [this](FString& Name) {
		// The added slash makes whole path segments match: "L_A" finds "/Game/Maps/L_A" but "A"
		// does not. Where several packages match, the first in the map's sorted order wins. A full
		// package path matches none and is left unchanged.
		for (const auto& [Package, Builder] : Builders)
			if (FString(Package.c_str()).EndsWith("/" + Name, ESearchCase::IgnoreCase))
			{
				Name = Package.c_str();
				return true;
			}
		return false;
	};
}

FTestMaps::~FTestMaps()
{
	FAssetLoader::CodePackageHook = PreviousLoader;
	UEngine::ResolveMapNameHook = PreviousResolver;
}

void FTestMaps::Add(const std::string& PackageName, FBuilder Builder) { Builders[PackageName] = std::move(Builder); }

ULevelStreaming* FTestMaps::AddStreamingLevel(UWorld* World, const char* WorldAssetPath, bool bInitiallyVisible)
{
	ULevelStreaming* Streaming = NewObject<ULevelStreaming>(World);
	// Held as a soft path, so the target map need not be built yet.
	Streaming->SetWorldAsset(TSoftObjectPtr<UWorld>(FSoftObjectPath(WorldAssetPath)));
	Streaming->bInitiallyVisible = bInitiallyVisible;
	World->AddStreamingLevel(Streaming);
	return Streaming;
}

FTestProject::FTestProject(const std::string& DefaultMap, const std::string& ExtraEngineIni)
{
	// The extra text follows the map settings directly, so keys without a section header of their
	// own land in that section.
	Dir.Write("Config/DefaultEngine.ini", "[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=" + DefaultMap +
		"\nGlobalDefaultGameMode=/Script/EngineTests.TestGameMode\n" + ExtraEngineIni);
}

FEngineTestHarness::FOptions FTestProject::Options(int32 Fps) const
{
	FEngineTestHarness::FOptions O;
	O.ProjectDir = Dir.Dir().c_str();
	O.FixedFps = Fps;
	return O;
}

FTraceCapture::FTraceCapture()
{
	Handle = FEngineTrace::AddListener([this](const nlohmann::json& J) { Events.push_back(J); });
}

FTraceCapture::~FTraceCapture() { FEngineTrace::RemoveListener(Handle); }

std::vector<nlohmann::json> FTraceCapture::Named(const std::string& Name) const
{
	// Returns copies, which stay valid when later events make the Events vector grow.
	std::vector<nlohmann::json> Out;
	for (const nlohmann::json& J : Events)
		if (J.value("event", "") == Name) Out.push_back(J);
	return Out;
}
