/*
 * Checks how key events become action events and which bound functions hear them. The fixture
 * writes a small project, boots an engine on it and maps one action to key A; receivers then bind
 * functions to the action and note every call. A test injects key events or schedules taps, ticks
 * the harness and compares the calls with the expected ones. Calls need two things: the mapping
 * context added to the player's input subsystem, and the receiver's component enabled on the
 * controller.
 */
#include <gtest/gtest.h>
#include "AssetRegistry/IAssetRegistry.h"
#include "ContentPackages.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "EngineTestHarness.h"
#include "EngineTrace.h"
#include "GameFramework/PlayerController.h"
#include "InputKeyState.h"
#include "InputMappingContext.h"
#include "Misc/PackageName.h"
#include "TestTempDir.h"
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Every receiver's calls, as "name:function", in the order they ran.
std::vector<std::string> GInputCallOrder;

// An actor that notes which of its bound functions ran.
UCLASS()
class AInputTestReceiver : public AActor
{
	DECLARE_UCLASS(AInputTestReceiver, AActor)
public:
	AInputTestReceiver() = default;
	// Holds this receiver's own calls; GInputCallOrder holds those of all receivers, to compare
	// the order between them.
	std::vector<std::string> Calls;
	void OnStarted() { Note("Started"); }
	void OnTriggered() { Note("Triggered"); }
	void OnCompleted() { Note("Completed"); }
	void OnNamed() { Note("Named"); }
	void Note(const char* What)
	{
		Calls.push_back(What);
		GInputCallOrder.push_back(std::string(*GetName()) + ":" + What);
	}
};

IMPLEMENT_UCLASS(AInputTestReceiver, "/Script/InputTests", CLASS_None, nullptr)
{
	// Only OnNamed is bound by name and so has to be registered for lookup; the others are bound
	// by member pointer.
	BF_FUNCTION(OnNamed, FUNC_BlueprintCallable);
}

namespace
{
// An engine on two empty maps, with the project's input component class set
// to the enhanced one, one action on key A, and the local player's input.
class EnhancedInput : public ::testing::Test
{
protected:
	void SetUp() override { Boot(""); }

	// The files are written first because the engine reads them while the harness starts. A failed
	// ASSERT leaves this function early, with Action and Context possibly still null.
	void Boot(const std::string& ExtraCommandLine)
	{
		Project.Write("Config/DefaultEngine.ini", "[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=/Game/Maps/L_A\n");
		Project.Write("Config/DefaultInput.ini",
		              "[/Script/Engine.InputSettings]\nDefaultInputComponentClass=/Script/EnhancedInput.EnhancedInputComponent\n");
		Project.Write("Content/Maps/L_A.json", R"({"Class": "/Script/Engine.World"})");
		// Added before the engine exists, so no input action is missed; it captures the fixture
		// and is removed in TearDown.
		TraceHandle = FEngineTrace::AddListener([this](const nlohmann::json& J) {
			if (J.value("event", "") == "InputAction") Actions.push_back(J);
		});
		FEngineTestHarness::FOptions O;
		O.ProjectDir = Project.Dir().c_str();
		O.ExtraCommandLine = ExtraCommandLine.c_str();
		Harness = std::make_unique<FEngineTestHarness>(O);
		ASSERT_NE(Harness->GetWorld(), nullptr);
		Controller = Harness->GetWorld()->GetFirstPlayerController();
		ASSERT_NE(Controller, nullptr);
		Input = Controller->GetLocalPlayer()->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
		ASSERT_NE(Input, nullptr);
		Action = NewObject<UInputAction>(GetTransientPackage(), UInputAction::StaticClass(), FName("IA_Test"));
		Context = NewObject<UInputMappingContext>(GetTransientPackage(), UInputMappingContext::StaticClass(), FName("IMC_Test"));
		// The fixture's plain pointers do not keep objects alive; without rooting, a garbage
		// collection during a test could free both.
		Action->AddToRoot();
		Context->AddToRoot();
		Context->MapKey(Action, FKey("A"));
	}

	void TearDown() override
	{
		// The engine goes first, while the listener and the input assets it may still use exist.
		// After that the process-wide package, mount point and registry state is dropped, so the
		// next test does not find this project's maps.
		Harness.reset();
		FEngineTrace::RemoveListener(TraceHandle);
		if (Action) Action->RemoveFromRoot();
		if (Context) Context->RemoveFromRoot();
		UnloadContentPackages({"/Game/"});
		FPackageName::UnRegisterAllMountPoints();
		IAssetRegistry::Get().Reset();
	}

	// A receiver whose enhanced component binds all three events of the action.
	AInputTestReceiver* SpawnReceiver(bool bEnableInput)
	{
		AInputTestReceiver* R = Harness->GetWorld()->SpawnActor<AInputTestReceiver>();
		// Created even for a receiver that is not enabled, so its silence is due to the input
		// stack and not to missing bindings.
		R->CreateInputComponent(nullptr);
		UEnhancedInputComponent* C = Cast<UEnhancedInputComponent>(R->InputComponent.Get());
		// ASSERT cannot be used in a function that returns a value, so callers look at HasFailure
		// or at the result.
		EXPECT_NE(C, nullptr) << "the project's DefaultInputComponentClass";
		if (!C) return R;
		C->BindAction(Action, ETriggerEvent::Started, R, &AInputTestReceiver::OnStarted);
		C->BindAction(Action, ETriggerEvent::Triggered, R, &AInputTestReceiver::OnTriggered);
		C->BindAction(Action, ETriggerEvent::Completed, R, &AInputTestReceiver::OnCompleted);
		// This puts the component on the controller's input stack; the last one enabled is on top.
		if (bEnableInput) R->EnableInput(Controller);
		return R;
	}

	// Clears the old calls and runs one frame, so the result holds that frame's calls alone.
	std::vector<std::string> Frame(AInputTestReceiver* R)
	{
		R->Calls.clear();
		Harness->Tick(1);
		return R->Calls;
	}

	FTestTempDir Project;
	std::unique_ptr<FEngineTestHarness> Harness;
	APlayerController* Controller = nullptr;
	UEnhancedInputLocalPlayerSubsystem* Input = nullptr;
	UInputAction* Action = nullptr;
	UInputMappingContext* Context = nullptr;
	std::vector<nlohmann::json> Actions;
	int32 TraceHandle = 0;
};

using V = std::vector<std::string>;

TEST_F(EnhancedInput, OnlyComponentsOnTheInputStackGetTheActionsTopFirstAndABlockingOneStopsTheRest)
{
	Input->AddMappingContext(Context, 0, FModifyContextOptions());
	AInputTestReceiver* Enabled = SpawnReceiver(true);
	AInputTestReceiver* NotEnabled = SpawnReceiver(false);
	ASSERT_FALSE(HasFailure());

	Harness->InjectKeyEvent(FKey("A"), true);
	// The press frame gives Started and Triggered, each held frame Triggered, the release frame
	// Completed, and after that nothing.
	EXPECT_EQ(Frame(Enabled), (V{"Started", "Triggered"}));
	EXPECT_EQ(Frame(Enabled), (V{"Triggered"}));
	Harness->InjectKeyEvent(FKey("A"), false);
	EXPECT_EQ(Frame(Enabled), (V{"Completed"}));
	EXPECT_EQ(Frame(Enabled), V{});
	EXPECT_TRUE(NotEnabled->Calls.empty());

	// Two events on the press, one while held and one on release make 4.
	ASSERT_EQ(Actions.size(), 4u);
	EXPECT_EQ(Actions[0]["action"], "IA_Test");
	EXPECT_EQ(Actions[0]["trigger"], "Started");
	EXPECT_EQ(Actions[1]["trigger"], "Triggered");
	EXPECT_EQ(Actions[0]["frame"], Actions[1]["frame"]);
	EXPECT_EQ(Actions[3]["trigger"], "Completed");

	// The last enabled is on top and hears each event first; a blocking one hears it alone.
	AInputTestReceiver* Top = SpawnReceiver(true);
	// A second binding for Started, added after the one from SpawnReceiver, so it runs second.
	Cast<UEnhancedInputComponent>(Top->InputComponent.Get())->BindAction(Action, ETriggerEvent::Started, Top, FName("OnNamed"));
	// A tap due at the current game time is pressed in the very next frame.
	Harness->ScheduleKeyTap(FKey("A"), Harness->GetLoop().GetGameTime());
	Enabled->Calls.clear();
	GInputCallOrder.clear();
	Harness->Tick(1);
	const std::string T(*Top->GetName()), E(*Enabled->GetName());
	// One event goes through all components from the top down before the next event starts, hence
	// both receivers' Started come before any Triggered.
	EXPECT_EQ(GInputCallOrder, (V{T + ":Started", T + ":Named", E + ":Started", T + ":Triggered", E + ":Triggered"}));
	Top->InputComponent->bBlockInput = true;
	// A tap is released one frame after its press, so these frames let the first tap end before
	// the next one begins.
	Harness->Tick(2);
	Harness->ScheduleKeyTap(FKey("A"), Harness->GetLoop().GetGameTime());
	Top->Calls.clear();
	Enabled->Calls.clear();
	Harness->Tick(1);
	EXPECT_EQ(Top->Calls, (V{"Started", "Named", "Triggered"}));
	EXPECT_TRUE(Enabled->Calls.empty());

	// Disabled again: off the stack, nothing more.
	Top->DisableInput(Controller);
	Enabled->DisableInput(Controller);
	Harness->Tick(2);
	Harness->ScheduleKeyTap(FKey("A"), Harness->GetLoop().GetGameTime());
	Top->Calls.clear();
	Harness->Tick(2);
	EXPECT_TRUE(Top->Calls.empty());
	EXPECT_TRUE(Enabled->Calls.empty());
}

TEST_F(EnhancedInput, BindingsHoldTheirObjectWeakly)
{
	Input->AddMappingContext(Context, 0, FModifyContextOptions());
	AInputTestReceiver* Owner = SpawnReceiver(true);
	AInputTestReceiver* Other = Harness->GetWorld()->SpawnActor<AInputTestReceiver>();
	UEnhancedInputComponent* C = Cast<UEnhancedInputComponent>(Owner->InputComponent.Get());
	ASSERT_NE(C, nullptr);
	// The function belongs to Other but the binding sits in Owner's component, so the binding can
	// outlive its object.
	C->BindAction(Action, ETriggerEvent::Started, Other, &AInputTestReceiver::OnStarted);
	TWeakObjectPtr<AInputTestReceiver> WeakOther = Other;
	Other->Destroy();
	CollectGarbage();
	EXPECT_FALSE(WeakOther.IsValid()) << "the binding must not keep its object";

	Harness->InjectKeyEvent(FKey("A"), true);
	EXPECT_EQ(Frame(Owner), (V{"Started", "Triggered"}));
	// Three bindings from SpawnReceiver plus the one for Other: the entry stays in the list
	// although its object is gone.
	EXPECT_EQ(C->GetActionEventBindings().Num(), 4);
	// Two bindings listen for Started, but only the one with a living object is run and counted.
	EXPECT_EQ(C->DispatchAction(Action, ETriggerEvent::Started), 1);
}

// A key down when the context is added, with and without the option.
struct FHeldCase
{
	const char* Name;
	bool bIgnoreUntilRelease;
	// Expected calls over the three frames in which the key is still down after the context was
	// added.
	V WhileHeld;
	V OnRelease;
};
// Found by GoogleTest through overload lookup, so failures show the case's name and not its raw
// bytes.
void PrintTo(const FHeldCase& Case, std::ostream* Os) { *Os << Case.Name; }

class EnhancedInputHeld : public EnhancedInput, public ::testing::WithParamInterface<FHeldCase>
{
};

TEST_P(EnhancedInputHeld, KeyDownWhenTheContextIsAdded)
{
	const FHeldCase& Case = GetParam();
	AInputTestReceiver* R = SpawnReceiver(true);
	// Pressed and ticked before the context is added, so the key is already held when its mapping
	// appears.
	Harness->InjectKeyEvent(FKey("A"), true);
	Harness->Tick(2);
	FModifyContextOptions Options;
	Options.bIgnoreAllPressedKeysUntilRelease = Case.bIgnoreUntilRelease;
	Input->AddMappingContext(Context, 0, Options);
	// The key counts as ignored as soon as the context is added, before another frame runs.
	EXPECT_EQ(Input->IsKeyIgnoredUntilRelease(FKey("A")), Case.bIgnoreUntilRelease);

	std::vector<std::string> Held;
	for (int32 I = 0; I < 3; ++I)
		for (const std::string& C : Frame(R)) Held.push_back(C);
	// When the key acts at once, the first frame gives Started and Triggered and the other two
	// Triggered each, four calls in all.
	EXPECT_EQ(Held, Case.WhileHeld);
	Harness->InjectKeyEvent(FKey("A"), false);
	EXPECT_EQ(Frame(R), Case.OnRelease);
	EXPECT_FALSE(Input->IsKeyIgnoredUntilRelease(FKey("A")));
	// Pressed again after the release, the key works either way.
	Harness->InjectKeyEvent(FKey("A"), true);
	EXPECT_EQ(Frame(R), (V{"Started", "Triggered"}));
}

// The generator uses the case name as test name suffix, which may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Options, EnhancedInputHeld,
                         ::testing::Values(FHeldCase{"IgnoredUntilRelease", true, {}, {}},
                                           FHeldCase{"ActsAtOnce", false, {"Started", "Triggered", "Triggered", "Triggered"}, {"Completed"}}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(EnhancedInput, ContextOptionsPrioritiesAndConsumedKeys)
{
	// Not forced: the mappings change at the start of the next input frame.
	FModifyContextOptions Deferred;
	Input->AddMappingContext(Context, 0, Deferred);
	EXPECT_TRUE(Input->HasMappingContext(Context));
	EXPECT_TRUE(Input->QueryKeysMappedToAction(Action).IsEmpty());
	Harness->Tick(1);
	EXPECT_EQ(Input->QueryKeysMappedToAction(Action), (TArray<FKey>{FKey("A")}));
	// Deferred does not ask to notify the user settings, so the context is active without being
	// listed there.
	EXPECT_TRUE(Input->GetUserSettingsContexts().IsEmpty());

	// A higher-priority context whose consuming action maps the same key takes it.
	UInputAction* Other = NewObject<UInputAction>();
	UInputMappingContext* High = NewObject<UInputMappingContext>();
	High->MapKey(Other, FKey("A"));
	High->MapKey(Other, FKey("B"));
	FModifyContextOptions Forced;
	// Applies the change within the call, so the queries below see it without a tick.
	Forced.bForceImmediately = true;
	Forced.bNotifyUserSettings = true;
	Input->AddMappingContext(High, 5, Forced);
	// Other consumes its keys by default, so priority 5 takes A away from the context at priority
	// 0.
	EXPECT_TRUE(Input->QueryKeysMappedToAction(Action).IsEmpty());
	EXPECT_EQ(Input->QueryKeysMappedToAction(Other), (TArray<FKey>{FKey("A"), FKey("B")}));
	ASSERT_EQ(Input->GetUserSettingsContexts().Num(), 1);
	EXPECT_EQ(Input->GetUserSettingsContexts()[0], High);
	// Preset to a value that differs from the expected 5, so the check proves that the call filled
	// it in.
	int32 Priority = -1;
	EXPECT_TRUE(Input->HasMappingContext(High, Priority));
	EXPECT_EQ(Priority, 5);

	// A non-consuming action leaves the key to the lower context too.
	Other->bConsumeInput = false;
	// Changing the flag is followed by an explicit rebuild, forced so that the next query already
	// reflects it.
	Input->RequestRebuildControlMappings(Forced);
	EXPECT_EQ(Input->QueryKeysMappedToAction(Action), (TArray<FKey>{FKey("A")}));

	// The same options are used for removal, so the mappings and the user settings entry go at
	// once.
	Input->RemoveMappingContext(High, Forced);
	EXPECT_FALSE(Input->HasMappingContext(High));
	EXPECT_TRUE(Input->QueryKeysMappedToAction(Other).IsEmpty());
	EXPECT_TRUE(Input->GetUserSettingsContexts().IsEmpty());
}

class EnhancedInputCommandLine : public EnhancedInput
{
protected:
	// The command line is read while the engine boots, so these tests need a SetUp of their own.
	void SetUp() override { Boot("-input=A@0.5,Bogus@1"); }
};

TEST_F(EnhancedInputCommandLine, InjectedTapPressesOnTheFirstFrameReachingItsTime)
{
	Input->AddMappingContext(Context, 0, FModifyContextOptions());
	AInputTestReceiver* R = SpawnReceiver(true);
	// At 30 frames per second 20 ticks cover about 0.67 s, enough for the tap at 0.5 s but short
	// of the entry at 1 s.
	Harness->Tick(20);
	// 30 frames per second: frame 15 is the first at 0.5 s.
	ASSERT_EQ(Actions.size(), 3u);
	EXPECT_EQ(Actions[0]["trigger"], "Started");
	EXPECT_EQ(Actions[0]["frame"], 15);
	EXPECT_DOUBLE_EQ(Actions[0]["time"].get<double>(), 0.5);
	EXPECT_EQ(Actions[2]["trigger"], "Completed");
	// The press lasts one frame, so the release follows in frame 16.
	EXPECT_EQ(Actions[2]["frame"], 16);
	// The calls are not cleared between frames here, so the list spans the whole run.
	EXPECT_EQ(R->Calls, (V{"Started", "Triggered", "Completed"}));
}
}
