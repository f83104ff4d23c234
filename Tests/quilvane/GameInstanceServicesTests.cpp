/*
 * Checks the game instance's reflected shape, the lookup function GetDemoGameInstance, the loading
 * screen, the instance's own sequence player and its shader compile request. The two plain tests
 * start no engine; the fixture tests call Boot first, which starts one and points GI at the
 * instance under test. Results are read from object state and from two records:
 * GGameInstanceTestLog, filled by the content class's events, and the engine trace, searched with
 * TraceNamed. The lookup test without an engine relies on GEngine being null, so no engine may be
 * left running when it starts.
 */
#include "GameInstanceTestFixtures.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "LevelSequence.h"
#include "LevelSequencePlayer.h"
#include "UObject/UnrealType.h"
#include "quilvodeMusicActor.h"

// The reflected shape of the game instance and the music actor.
TEST(GameInstanceReflection, MembersFunctionsAndClassFlags)
{
	UClass* C = UquilvaneGameInstance::StaticClass();
	EXPECT_EQ(C->GetName(), FString("quilvaneGameInstance"));
	EXPECT_EQ(C->GetSuperClass(), UGameInstance::StaticClass());
	EXPECT_TRUE(C->HasAnyClassFlags(CLASS_Transient));
	EXPECT_EQ(C->GetConfigName(), FName("Game"));

	constexpr EPropertyFlags EV = CPF_Edit | CPF_BlueprintVisible;
	constexpr EPropertyFlags RO = CPF_BlueprintVisible | CPF_BlueprintReadOnly;
	constexpr EPropertyFlags Inst = CPF_ExportObject | CPF_InstancedReference;
	constexpr EPropertyFlags Pub = CPF_NativeAccessSpecifierPublic, Priv = CPF_NativeAccessSpecifierPrivate;
	const std::pair<const char*, EPropertyFlags> Members[] = {
		{"bExitActor", EV | Pub}, {"KeyMappingContext", EV | CPF_BlueprintReadOnly | Pub}, {"EscAction", EV | CPF_BlueprintReadOnly | Pub},
		{"MusicTempo", EV | Pub}, {"bMusicPlaying", RO | Pub}, {"startMusicBar", EV | Pub}, {"bMute", EV | Pub},
		{"bMusicInit", EV | Pub}, {"DemoMusic", EV | Pub}, {"LoadingScreenWidget", EV | Pub},
		{"LoadingScreenWidgetInstance", CPF_BlueprintVisible | Inst | Pub}, {"bDebug", EV | Pub}, {"bPaused", RO | Pub},
		{"debugActor", Priv}, {"QuartzClockHandle", Priv}, {"AudioComponent", Priv | Inst}, {"LevelSequencePlayer", Priv},
		{"MusicTriggerEvents", Priv}, {"BeatCounterInternal", Priv},
	};
	const TArray<FProperty*>& Props = C->GetOwnProperties();
	// The loop below indexes Members by position, so a differing count has to end the test here.
	// The table must list the members in the order in which the class registers them; a member
	// added in the middle shifts each row after it.
	ASSERT_EQ(Props.Num(), (int32)std::size(Members));
	for (int32 I = 0; I < Props.Num(); ++I)
	{
		EXPECT_EQ(Props[I]->GetFName(), FName(Members[I].first)) << I;
		// The whole mask is compared, so one extra or lost flag fails. bMusicPlaying, for
		// instance, must carry exactly RO | Pub: visible and read-only to Blueprints, public, and
		// without CPF_Edit.
		EXPECT_EQ(Props[I]->GetPropertyFlags(), Members[I].second) << Members[I].first;
	}

	constexpr EFunctionFlags Callable = FUNC_Native | FUNC_Final | FUNC_Public | FUNC_BlueprintCallable;
	const std::pair<const char*, EFunctionFlags> Functions[] = {
		{"InitMusic", Callable}, {"PlayMusic", Callable}, {"StopMusic", Callable}, {"TogglePause", Callable},
		{"SubscribeToBeat", Callable}, {"CreateMusicTrigger", Callable}, {"GetMusicTime", Callable | FUNC_HasOutParms},
		{"InternalMusicTriggerEvent", FUNC_Native | FUNC_Final | FUNC_Private}, {"Init", Callable},
		{"TriggerLevelSequence", Callable}, {"StopInternalSequence", Callable}, {"GetSequencePlayer", Callable},
		{"ShowLoadingScreen", Callable}, {"RemoveLoadingScreen", Callable}, {"CompileAllShaders", Callable},
		{"RunningEditor", Callable | FUNC_Static | FUNC_BlueprintPure},
		{"LoadingScreenAnimationStart", FUNC_Event | FUNC_BlueprintEvent | FUNC_Public | FUNC_BlueprintCallable},
		{"LoadingScreenAnimationEnd", FUNC_Event | FUNC_BlueprintEvent | FUNC_Public | FUNC_BlueprintCallable},
	};
	for (const auto& [Name, Flags] : Functions)
	{
		// The second argument keeps the search to functions of this class, so one inherited from
		// UGameInstance would not satisfy the row.
		UFunction* F = C->FindFunctionByName(FName(Name), false);
		ASSERT_NE(F, nullptr) << Name;
		EXPECT_EQ(F->FunctionFlags, Flags) << Name;
		// Two booleans are compared: an event row must have no native function and every other row
		// must have one. LoadingScreenAnimationStart carries FUNC_Event, so the right side is true
		// and NativeFunc must be null.
		EXPECT_EQ(F->NativeFunc == nullptr, (Flags & FUNC_Event) != FUNC_None) << Name;
	}
	// The beat handler takes exactly the metronome delegate's parameters.
	UFunction* Beat = C->FindFunctionByName(FName("InternalMusicTriggerEvent"), false);
	const UFunction* Signature = FOnQuartzMetronomeEventBP::StaticSignature();
	// Equal counts are asserted first, because the loop indexes both property lists by the
	// handler's count.
	ASSERT_EQ(Beat->NumParms(), Signature->NumParms());
	for (int32 I = 0; I < Beat->NumParms(); ++I)
	{
		EXPECT_EQ(Beat->GetOwnProperties()[I]->GetFName(), Signature->GetOwnProperties()[I]->GetFName());
		EXPECT_EQ(Beat->GetOwnProperties()[I]->GetCppTypeInfo(), Signature->GetOwnProperties()[I]->GetCppTypeInfo());
	}
	UFunction* Trigger = C->FindFunctionByName(FName("CreateMusicTrigger"), false);
	std::vector<std::string> Params;
	for (FProperty* P : Trigger->GetOwnProperties()) Params.push_back(*P->GetFName().ToString());
	EXPECT_EQ(Params, (std::vector<std::string>{"EventBP", "Bar", "Beat", "bTriggerOnce"}));

	UClass* M = AquilvodeMusicActor::StaticClass();
	EXPECT_EQ(M->GetName(), FString("quilvodeMusicActor"));
	EXPECT_EQ(M->GetSuperClass(), AActor::StaticClass());
	EXPECT_TRUE(M->HasAnyClassFlags(CLASS_Config));
	// The two flags are combined, so false means that neither of them is set.
	EXPECT_FALSE(M->HasAnyClassFlags(CLASS_NotPlaceable | CLASS_Abstract));
	EXPECT_EQ(M->GetConfigName(), FName("Engine"));
	EXPECT_TRUE(M->GetOwnProperties().IsEmpty());
	UFunction* SetMusic = M->FindFunctionByName(FName("SetMusic"), false);
	ASSERT_NE(SetMusic, nullptr);
	EXPECT_EQ(SetMusic->FunctionFlags, Callable);
	EXPECT_TRUE(GetDefault<AquilvodeMusicActor>()->PrimaryActorTick.bCanEverTick);
}

// Without an engine there is no game instance to find.
TEST(GameInstanceLookup, NoEngineGivesNone)
{
	// This is the precondition rather than the result: with an engine present the call below would
	// search that engine's worlds instead.
	ASSERT_EQ(GEngine, nullptr);
	EXPECT_EQ(GetDemoGameInstance(), nullptr);
}

// Adds a maker of short sequences and a viewport check to the booted fixture. Both go through GI,
// so Boot must have run before either is called.
class FGameInstanceServicesTest : public FGameInstanceTest
{
protected:
	// The display rate is 30 frames a second while the engine steps at 60, so Frames = 30 makes a
	// sequence of one second that takes 60 engine frames to play. GI is the outer of the
	// sequences, so each call in a test uses a name of its own.
	ULevelSequence* NewSequence(const char* Name, int32 Frames)
	{
		ULevelSequence* S = NewObject<ULevelSequence>(GI, ULevelSequence::StaticClass(), FName(Name));
		S->DisplayRate = FFrameRate(30, 1);
		S->PlaybackStart = 0;
		S->PlaybackEnd = Frames;
		return S;
	}
	// Compares Slate widgets, since the viewport holds those and not the user widgets. The first
	// match decides by its z-order, so false means either that the widget is absent or that it
	// sits at an order other than 1000.
	bool InViewport(UUserWidget* Widget) const
	{
		for (const auto& Content : GI->GetGameViewportClient()->GetViewportContent())
			if (Content.Widget == Widget->TakeWidget()) return Content.ZOrder == 1000;
		return false;
	}
};

// Construction: defaults, and the two input assets from the plug-in's
// content, rooted and shared by every later construction.
TEST_F(FGameInstanceServicesTest, ConstructionLoadsTheInputAssetsOnce)
{
	// The finders run once per process, at the first construction (the
	// default object's, which lives for the process).
	if (UquilvaneGameInstance::StaticClass()->HasDefaultObject())
		GTEST_SKIP() << "the game instance was constructed earlier in this process; run this test on its own";
	// Boot comes before the first GetDefault, so that the constructor looks for its assets when
	// the temp project with the linked plug-in is already running.
	Boot();
	const UquilvaneGameInstance* Default = GetDefault<UquilvaneGameInstance>();
	// Three constructions are compared: the default object, the booted instance, which is of the
	// content class derived from this one, and a fresh object. The casts give the braced list a
	// single element type, without which it would not compile.
	for (const UquilvaneGameInstance* G : {Default, (const UquilvaneGameInstance*)GI, (const UquilvaneGameInstance*)NewObject<UquilvaneGameInstance>()})
	{
		ASSERT_NE(G->EscAction, nullptr);
		ASSERT_NE(G->KeyMappingContext, nullptr);
		EXPECT_EQ(G->EscAction, Default->EscAction);
		EXPECT_EQ(G->KeyMappingContext, Default->KeyMappingContext);
	}
	EXPECT_EQ(Default->EscAction->GetPathName(), FString("/quilvane/Input/IA_quilvane_escdemo.IA_quilvane_escdemo"));
	EXPECT_EQ(Default->KeyMappingContext->GetPathName(), FString("/quilvane/Input/IMC_quilvane.IMC_quilvane"));
	EXPECT_TRUE(Default->EscAction->IsRooted());
	EXPECT_TRUE(Default->KeyMappingContext->IsRooted());
	EXPECT_TRUE(Default->bExitActor);
	EXPECT_EQ(Default->MusicTempo, 120.0f);
	EXPECT_EQ(Default->startMusicBar, 0);
	EXPECT_FALSE(Default->bMusicInit || Default->bMusicPlaying || Default->bPaused || Default->bMute || Default->bDebug);
	// IsNull on a soft reference says that no path is set, not merely that the asset is unloaded.
	// The default object is asked because the booted instance's class BP_DemoGI sets DemoMusic to
	// /Game/Audio/Music.
	EXPECT_TRUE(Default->DemoMusic.IsNull());
	EXPECT_EQ(Default->LoadingScreenWidget.Get(), nullptr);
	EXPECT_FALSE(UquilvaneGameInstance::RunningEditor());
}

// Each show makes a new widget in the viewport at z-order 1000 and raises the
// content event; a remove takes out only the newest, and keeps the instance.
TEST_F(FGameInstanceServicesTest, LoadingScreenShowAndRemoveSequences)
{
	Boot();
	GI->RemoveLoadingScreen(); // before any show: nothing
	EXPECT_TRUE(GI->GetGameViewportClient()->GetViewportContent().IsEmpty());

	GI->LoadingScreenWidget = UGameInstanceTestWidget::StaticClass();
	GI->ShowLoadingScreen();
	// Copied before the second show, which overwrites LoadingScreenWidgetInstance with its own
	// widget.
	UUserWidget* First = GI->LoadingScreenWidgetInstance;
	GI->ShowLoadingScreen();
	UUserWidget* Second = GI->LoadingScreenWidgetInstance;
	ASSERT_NE(First, nullptr);
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(First, Second);
	EXPECT_EQ(GI->LoadingScreenWidgetInstance->GetGameInstance(), GI);
	EXPECT_TRUE(InViewport(First));
	EXPECT_TRUE(InViewport(Second));
	EXPECT_EQ(GGameInstanceTestLog, (std::vector<std::string>{"LoadingStart", "LoadingStart"}));

	// The first pass takes Second out of the viewport. The second pass calls remove with the same
	// instance, now no longer shown, and must not fall back to First, so the count stays at 1 in
	// both passes.
	for (int32 Pass = 0; Pass < 2; ++Pass)
	{
		SCOPED_TRACE(Pass);
		GI->RemoveLoadingScreen();
		EXPECT_TRUE(InViewport(First));
		EXPECT_FALSE(InViewport(Second));
		EXPECT_EQ(GI->LoadingScreenWidgetInstance, Second);
		EXPECT_EQ(GI->GetGameViewportClient()->GetViewportContent().Num(), 1);
	}

	// No class or a class that is no user widget: nothing. A widget that
	// cannot be made (abstract class): the instance becomes none.
	const std::pair<UClass*, UUserWidget*> NoWidget[] = {
		{nullptr, Second}, {AActor::StaticClass(), Second}, {UUserWidget::StaticClass(), nullptr}};
	// The rows share state and depend on their order: the first two must leave Second in place,
	// and the abstract class comes last because it clears the instance.
	for (const auto& [Class, Instance] : NoWidget)
	{
		GI->LoadingScreenWidget = Class;
		GI->ShowLoadingScreen();
		EXPECT_EQ(GI->LoadingScreenWidgetInstance, Instance);
	}
	// The two entries are those of the two successful shows above; none of the three attempts in
	// the loop may raise the event.
	EXPECT_EQ(GGameInstanceTestLog.size(), 2u);
	EXPECT_EQ(GI->GetGameViewportClient()->GetViewportContent().Num(), 1);
}

// Without a game viewport the widget is made and the event raised; nothing is shown.
TEST_F(FGameInstanceServicesTest, LoadingScreenWithoutAViewport)
{
	FBootOptions Options;
	Options.bViewport = false;
	Boot(Options);
	ASSERT_EQ(GI->GetGameViewportClient(), nullptr);
	GI->LoadingScreenWidget = UGameInstanceTestWidget::StaticClass();
	GI->ShowLoadingScreen();
	ASSERT_NE(GI->LoadingScreenWidgetInstance, nullptr);
	EXPECT_EQ(GGameInstanceTestLog, std::vector<std::string>{"LoadingStart"});
	GI->RemoveLoadingScreen();
	EXPECT_NE(GI->LoadingScreenWidgetInstance, nullptr);
}

// The game instance's sequence player: replaced by each trigger, looping
// without end, pausing at the end, stopped on request.
TEST_F(FGameInstanceServicesTest, TriggerLevelSequenceReplacesLoopsAndPausesAtTheEnd)
{
	Boot();
	EXPECT_EQ(GI->GetSequencePlayer(), nullptr);
	GI->StopInternalSequence();

	// The two flags are pause at end and loop, in this order, as the playback settings read back
	// below show.
	GI->TriggerLevelSequence(NewSequence("LS_First", 30), false, false);
	ULevelSequencePlayer* First = GI->GetSequencePlayer();
	ASSERT_NE(First, nullptr);
	EXPECT_TRUE(First->IsPlaying());
	EXPECT_FALSE(First->GetPlaybackSettings().bPauseAtEnd);
	// Ten frames are a sixth of a second, so First is still playing when the next trigger replaces
	// it and its stop appears in the trace.
	Frames(10);

	GI->TriggerLevelSequence(NewSequence("LS_Loop", 30), false, true);
	ULevelSequencePlayer* Loop = GI->GetSequencePlayer();
	ASSERT_NE(Loop, First);
	EXPECT_FALSE(First->IsPlaying());
	EXPECT_TRUE(Loop->IsPlaying());
	EXPECT_EQ(Loop->GetPlaybackSettings().LoopCount, -1);
	Frames(60 * 4); // four passes of one second
	EXPECT_TRUE(Loop->IsPlaying());
	// The fourth pass ends right at the last of the 240 frames, so the bound is three and the
	// result does not hang on which side of that edge the frame falls.
	EXPECT_GE(Loop->GetCompletedLoops(), 3);

	GI->TriggerLevelSequence(NewSequence("LS_Hold", 30), true, false);
	ULevelSequencePlayer* Hold = GI->GetSequencePlayer();
	EXPECT_FALSE(Loop->IsPlaying());
	EXPECT_TRUE(Hold->GetPlaybackSettings().bPauseAtEnd);
	// 90 frames are 1.5 seconds, well past the end of the one-second sequence, so the player has
	// had to decide between pausing and finishing.
	Frames(90);
	EXPECT_TRUE(Hold->IsPaused());
	EXPECT_TRUE(TraceNamed("SequenceFinished").empty());

	GI->StopInternalSequence();
	EXPECT_FALSE(Hold->IsPlaying() || Hold->IsPaused());
	// Stopping a player that is not playing is not the trigger's business.
	EXPECT_EQ(TraceNamed("SequenceStop").size(), 3u);

	// A null sequence does not leave the previous player in place: the member is cleared.
	GI->TriggerLevelSequence(nullptr, false, false);
	EXPECT_EQ(GI->GetSequencePlayer(), nullptr);
}

// Shader compilation is requested for the game instance's world, mode 1, and waited for.
TEST_F(FGameInstanceServicesTest, CompileAllShadersNeedsAWorld)
{
	FBootOptions Options;
	Options.bOpenMap = false;
	Boot(Options);
	GI->CompileAllShaders();
	EXPECT_TRUE(TraceNamed("ShaderCompileRequested").empty());
	ASSERT_TRUE(Harness->OpenMap("/Game/Maps/L_A"));
	GI->CompileAllShaders();
	const auto Requests = TraceNamed("ShaderCompileRequested");
	ASSERT_EQ(Requests.size(), 1u);
	EXPECT_EQ(Requests[0]["mode"], 1);
	// No frame is ticked between the call and this check, so a finish event in the trace shows
	// that the call itself waited.
	EXPECT_EQ(TraceNamed("CompilationFinished").size(), 1u);
}

// GetDemoGameInstance: the game viewport's world, else the last context of
// each type, preferring PIE, GamePreview, Editor, Game; another class gives none.
TEST_F(FGameInstanceServicesTest, GetDemoGameInstancePreference)
{
	FBootOptions Options;
	Options.bOpenMap = false; // the game context and the viewport have no world
	Boot(Options);
	UGameInstance* Other = NewObject<UGameInstance>(GEngine);
	UquilvaneGameInstance* A = NewObject<UquilvaneGameInstance>(GEngine);
	UquilvaneGameInstance* B = NewObject<UquilvaneGameInstance>(GEngine);
	struct FContext
	{
		EWorldType::Type Type;
		UGameInstance* Owner; // null: a context without a world
	};
	// Contexts are created in list order, which matters because the last context of a type is the
	// one that counts. Example: with PIE owned by A, an empty PIE and an Editor owned by B, the
	// last PIE context has no world, so PIE yields nothing and the lookup goes on to Editor and
	// finds B.
	struct FCase
	{
		const char* Name;
		std::vector<FContext> Contexts;
		UGameInstance* Expected;
	};
	const FCase Cases[] = {
		{"no world anywhere", {}, nullptr},
		{"a game world", {{EWorldType::Game, A}}, A},
		{"the last game context wins, even empty", {{EWorldType::Game, A}, {EWorldType::Game, nullptr}}, nullptr},
		{"PIE before GamePreview, Editor and Game", {{EWorldType::Game, B}, {EWorldType::Editor, B}, {EWorldType::GamePreview, B}, {EWorldType::PIE, A}}, A},
		{"GamePreview before Editor", {{EWorldType::Editor, A}, {EWorldType::GamePreview, B}}, B},
		{"an emptied PIE context falls through", {{EWorldType::PIE, A}, {EWorldType::PIE, nullptr}, {EWorldType::Editor, B}}, B},
		{"other types are ignored", {{EWorldType::EditorPreview, A}, {EWorldType::Inactive, A}}, nullptr},
		{"the preferred world of another class", {{EWorldType::PIE, Other}, {EWorldType::Game, A}}, nullptr},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		std::vector<std::pair<FWorldContext*, UWorld*>> Made;
		for (const FContext& X : C.Contexts)
		{
			FWorldContext& Context = GEngine->CreateNewWorldContext(X.Type);
			// A world is made even for a row without an owner, because the clean-up below removes
			// each context by way of its world.
			UWorld* World = UWorld::CreateWorld(X.Type, false);
			World->OwningGameInstance = X.Owner;
			Context.SetCurrentWorld(X.Owner ? World : nullptr);
			Made.push_back({&Context, World});
		}
		EXPECT_EQ(GetDemoGameInstance(), C.Expected);
		for (auto& [Context, World] : Made)
		{
			// DestroyWorldContext takes a world, so contexts that the case left empty get theirs
			// back first. An empty Game or PIE context that stayed behind would count as the last
			// of its type in a later case and change the answer.
			Context->SetCurrentWorld(World);
			GEngine->DestroyWorldContext(World);
			World->MarkWorldAsGarbage();
		}
	}

	// A viewport world decides alone, even when its owner is none.
	ASSERT_TRUE(Harness->OpenMap("/Game/Maps/L_A"));
	ASSERT_NE(GEngine->GameViewport->GetWorld(), nullptr);
	EXPECT_EQ(GetDemoGameInstance(), GI);
	FWorldContext& Pie = GEngine->CreateNewWorldContext(EWorldType::PIE);
	UWorld* PieWorld = UWorld::CreateWorld(EWorldType::PIE, false);
	PieWorld->OwningGameInstance = A;
	Pie.SetCurrentWorld(PieWorld);
	EXPECT_EQ(GetDemoGameInstance(), GI);
	// With the owner cleared the lookup must answer none, although the PIE context still offers a
	// world owned by A.
	Harness->GetWorld()->OwningGameInstance = nullptr;
	EXPECT_EQ(GetDemoGameInstance(), nullptr);
	// Put back so that TearDown shuts the engine down with its world and game instance linked as
	// before.
	Harness->GetWorld()->OwningGameInstance = GI;
	GEngine->DestroyWorldContext(PieWorld);
	PieWorld->MarkWorldAsGarbage();
}
