/*
 * Builds a temporary project on disk, runs an engine on it and gives the tests access to its
 * world, its travel and its trace. Boot writes the configuration, maps and plug-in link before it
 * creates the harness, because the engine reads them while starting. TearDown stops the engine
 * first and then clears the process-wide registries, which the next test's engine would otherwise
 * inherit.
 */
#include "DemoWorldFixture.h"
#include "AssetRegistry/IAssetRegistry.h"
#include "ContentPackages.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "EngineTrace.h"
#include "GameFramework/PlayerController.h"
#include "Kismet/GameplayStatics.h"
#include "Misc/PackageName.h"
#include "quilvaneGameInstance.h"
#include "quilvaneWorldSubsystem.h"
#include <filesystem>

void FDemoWorldTest::Boot(const FBoot& Options)
{
	std::string Maps = "[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=/Game/Maps/L_A\n";
	if (Options.bFrameworkGameInstance) Maps += "GameInstanceClass=/Script/quilvane.quilvaneGameInstance\n";
	Project.Write("Config/DefaultEngine.ini", Maps);
	Project.Write("Config/DefaultInput.ini",
	              "[/Script/Engine.InputSettings]\nDefaultInputComponentClass=/Script/EnhancedInput.EnhancedInputComponent\n");
	Project.Write("Content/Maps/L_A.json", R"({"Class": "/Script/Engine.World"})");
	Project.Write("Content/Maps/L_B.json", R"({"Class": "/Script/Engine.World"})");
	// The plug-in's own folder, so its content (the input assets) mounts.
	std::filesystem::create_directories(Project / "Plugins");
	std::filesystem::create_directory_symlink(std::filesystem::path(BF_SOURCE_ROOT) / "Plugins" / "quilvane", Project / "Plugins/quilvane");
	// Added before the harness exists, so events from engine start are recorded too. The callback
	// holds this fixture's address and must be removed before the fixture goes.
	TraceHandle = FEngineTrace::AddListener([this](const nlohmann::json& J) { Trace.push_back(J); });

	FEngineTestHarness::FOptions O;
	O.ProjectDir = Project.Dir().c_str();
	O.FixedFps = Options.Fps;
	O.ExtraCommandLine = Options.ExtraCommandLine.c_str();
	Harness = std::make_unique<FEngineTestHarness>(O);
	// A fatal failure here during SetUp makes gtest skip the test body, but TearDown still runs.
	ASSERT_NE(World(), nullptr);
	if (Options.bFrameworkGameInstance)
	{
		ASSERT_NE(GameInstance(), nullptr);
	}
}

void FDemoWorldTest::TearDown()
{
	// The listener is still attached while the engine shuts down, so events from that phase can
	// still land in Trace.
	Harness.reset();
	FEngineTrace::RemoveListener(TraceHandle);
	UnloadContentPackages({"/Game/"});
	FPackageName::UnRegisterAllMountPoints();
	IAssetRegistry::Get().Reset();
}

UWorld* FDemoWorldTest::World() const { return Harness ? Harness->GetWorld() : nullptr; }

APlayerController* FDemoWorldTest::Controller() const { return World() ? World()->GetFirstPlayerController() : nullptr; }

UquilvaneWorldSubsystem* FDemoWorldTest::Subsystem() const { return World() ? World()->GetSubsystem<UquilvaneWorldSubsystem>() : nullptr; }

// Null when the project was booted without the framework game instance, because the cast then
// fails.
UquilvaneGameInstance* FDemoWorldTest::GameInstance() const { return Cast<UquilvaneGameInstance>(Harness->GetGameInstance()); }

int32 FDemoWorldTest::CountActors(UClass* Class) const
{
	int32 N = 0;
	World()->ForEachActor([&](AActor* A) {
		if (A->IsA(Class) && !A->IsActorBeingDestroyed()) ++N;
	});
	return N;
}

void FDemoWorldTest::Travel(const char* Map)
{
	UGameplayStatics::OpenLevel(World(), FName(Map));
	Harness->Tick(1);
}

std::vector<nlohmann::json> FDemoWorldTest::TraceNamed(const std::string& Event) const
{
	std::vector<nlohmann::json> Out;
	for (const nlohmann::json& J : Trace)
		if (J.value("event", "") == Event) Out.push_back(J);
	return Out;
}
