/*
 * Starts an engine on a temporary project for each UI test, clears up after it, and registers the
 * widget classes the tests use. SetUp writes the config and maps before the engine starts on them.
 * Trace events gather in one list, which tests filter by event name.
 */
#include "UITestFixtures.h"
#include "ContentPackages.h"
#include "AssetRegistry/IAssetRegistry.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "EngineTrace.h"
#include "Misc/PackageName.h"

IMPLEMENT_UCLASS(UTestHudWidget, "/Script/UITests", CLASS_None, nullptr)
{
	BF_PROPERTY(LoadProgress, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Title, CPF_Edit | CPF_BlueprintVisible);
	BF_FUNCTION(NoteConstruct, FUNC_BlueprintCallable | FUNC_Final);
	BF_FUNCTION(NoteDestruct, FUNC_BlueprintCallable | FUNC_Final);
}

void UTestHudWidget::NativeDestruct()
{
	++NativeDestructCalls;
	Super::NativeDestruct();
}

IMPLEMENT_UCLASS(UTestKeepAliveWidget, "/Script/UITests", CLASS_None, nullptr)
{
	BF_PROPERTY(bKeepAlive, CPF_Edit | CPF_BlueprintVisible);
}

void UTestKeepAliveWidget::NativeDestruct()
{
	// With bKeepAlive on, the call is counted below without the base step; with it off, the parent
	// class counts it, so either way it counts once.
	if (!bKeepAlive) return Super::NativeDestruct();
	++NativeDestructCalls;
}

IMPLEMENT_UCLASS(UTestAbstractWidget, "/Script/UITests", CLASS_Abstract, nullptr) {}

void FUITest::SetUp()
{
	Temp.Write("Config/DefaultEngine.ini", "[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=/Game/Maps/L_A\n");
	WriteContent("Maps/L_A.json", R"({"Class": "/Script/Engine.World"})");
	WriteContent("Maps/L_B.json", R"({"Class": "/Script/Engine.World"})");
	// Listening starts before the engine does, so events sent during startup are recorded too.
	TraceHandle = FEngineTrace::AddListener([this](const nlohmann::json& J) { Trace.push_back(J); });

	// The engine mounts the project's content and sets the loader hooks.
	FEngineTestHarness::FOptions Options;
	Options.ProjectDir = Temp.Dir().c_str();
	Harness = std::make_unique<FEngineTestHarness>(Options);
	GameInstance = Harness->GetGameInstance();
	ASSERT_NE(GameInstance, nullptr);
	Viewport = GameInstance->GetGameViewportClient();
	ASSERT_NE(Viewport, nullptr);
	ASSERT_NE(Harness->GetWorld(), nullptr);
}

void FUITest::TearDown()
{
	// The engine goes down while the listener is still registered, so Trace can take its shutdown
	// events. Packages, mount points and registry entries are cleared afterwards, as they would
	// otherwise carry over into the next test.
	Harness.reset();
	FEngineTrace::RemoveListener(TraceHandle);
	UnloadContentPackages({"/Game/"});
	FPackageName::UnRegisterAllMountPoints();
	IAssetRegistry::Get().Reset();
}

std::string FUITest::WriteContent(const std::string& Relative, const std::string& Text) const
{
	return Temp.Write("Content/" + Relative, Text);
}

UClass* FUITest::MakeContentWidgetClass(const std::string& Name, const std::string& Json) const
{
	WriteContent("UI/" + Name + ".json", Json);
	// The name Hud gives /Game/UI/Hud.Hud_C, described by Content/UI/Hud.json.
	const std::string Path = "/Game/UI/" + Name + "." + Name + "_C";
	return StaticLoadClass(UUserWidget::StaticClass(), nullptr, Path.c_str());
}

std::vector<nlohmann::json> FUITest::TraceNamed(const std::string& Event) const
{
	std::vector<nlohmann::json> Out;
	// An entry without an "event" field reads as empty text, so it matches only an empty name.
	for (const nlohmann::json& J : Trace)
		if (J.value("event", "") == Event) Out.push_back(J);
	return Out;
}
