/*
 * Runs a demo world and checks the exit actor that the world subsystem spawns at BeginPlay, from
 * its input binding to the quit command. Fixture helpers reach the running world, its subsystem,
 * controller and game instance, while Travel replaces the world and Harness supplies frames and
 * key events. Some tests build extra worlds by hand to show that the subsystem reacts to its own
 * world alone. The last test checks that the same subsystem drives the easing pool.
 */
#include "DemoWorldFixture.h"
#include "EasingPool.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Engine/WorldDelegates.h"
#include "GameFramework/PlayerController.h"
#include "InputMappingContext.h"
#include "demoEscActor.h"
#include "quilvaneGameInstance.h"
#include "quilvaneWorldSubsystem.h"

namespace
{
using FExitActor = FDemoWorldTest;

// Returns a reference to the member itself, found by its reflected name, so a test can overwrite
// it as well as read it.
AActor*& EscActorOf(UquilvaneWorldSubsystem* S) { return ReflectedMember<AActor>(S, "DemoEscActor"); }
AActor*& DebugActorOf(UquilvaneWorldSubsystem* S) { return ReflectedMember<AActor>(S, "DebugActor"); }

UEnhancedInputLocalPlayerSubsystem* PlayerInput(APlayerController* PC)
{
	return PC->GetLocalPlayer()->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
}

TEST_F(FExitActor, BeginPlaySpawnsOneTransientExitActorThatBindsEscapeForPlayerZero)
{
	UquilvaneWorldSubsystem* S = Subsystem();
	ASSERT_NE(S, nullptr);
	ASSERT_EQ(CountActors(AdemoEscActor::StaticClass()), 1);
	AdemoEscActor* Esc = Cast<AdemoEscActor>(EscActorOf(S));
	ASSERT_NE(Esc, nullptr);
	EXPECT_EQ(Esc->GetWorld(), World());
	EXPECT_TRUE(Esc->HasAnyFlags(RF_Transient));
	EXPECT_EQ(Esc->GetActorLocation(), FVector(0.0, 0.0, 0.0));
	EXPECT_TRUE(Esc->PrimaryActorTick.bCanEverTick);

	UEnhancedInputComponent* Component = Cast<UEnhancedInputComponent>(Esc->InputComponent.Get());
	ASSERT_NE(Component, nullptr);
	EXPECT_EQ(Component->GetName(), FString("Input Component"));
	EXPECT_TRUE(Controller()->IsInputComponentInStack(Component));
	ASSERT_EQ(Component->GetActionEventBindings().Num(), 1);
	const FEnhancedInputActionEventBinding& Binding = *Component->GetActionEventBindings()[0];
	EXPECT_EQ(Binding.GetAction(), GameInstance()->EscAction);
	EXPECT_EQ(Binding.GetTriggerEvent(), ETriggerEvent::Started);
	EXPECT_EQ(Binding.GetObject(), Esc);
	// Starts at -1 so that the 0 expected below must have been written by the lookup.
	int32 Priority = -1;
	EXPECT_TRUE(PlayerInput(Controller())->HasMappingContext(GameInstance()->KeyMappingContext, Priority));
	EXPECT_EQ(Priority, 0);
	EXPECT_TRUE(PlayerInput(Controller())->GetUserSettingsContexts().IsEmpty());

	// Two more checks in a world that has its live exit actor: still the one.
	S->SpawnExitActor();
	S->SpawnExitActor();
	EXPECT_EQ(CountActors(AdemoEscActor::StaticClass()), 1);
	EXPECT_EQ(EscActorOf(S), Esc);
}

TEST_F(FExitActor, TheStartHookSpawnsNothingAndEachWorldGetsItsOwnAtBeginPlay)
{
	int32 ActorsAtInit = -1;
	// A non-null marker that is not dereferenced. Finding nullptr later proves that the hook ran
	// and read an empty member; the -1 above serves the same purpose for the count.
	AActor* MemberAtInit = reinterpret_cast<AActor*>(1);
	const FDelegateHandle H = FWorldDelegates::OnPostWorldInitialization.AddLambda([&](UWorld* W) {
		ActorsAtInit = 0;
		// IsA gives a bool, which adds 1 for each exit actor found.
		W->ForEachActor([&](AActor* A) { ActorsAtInit += A->IsA<AdemoEscActor>(); });
		MemberAtInit = EscActorOf(W->GetSubsystem<UquilvaneWorldSubsystem>());
	});
	const TWeakObjectPtr<AActor> First = EscActorOf(Subsystem());
	Travel("L_B");
	// The lambda captures locals of this test by reference, so it must not stay registered after
	// they are gone.
	FWorldDelegates::OnPostWorldInitialization.Remove(H);
	ASSERT_EQ(World()->GetMapName(), FString("L_B"));
	EXPECT_EQ(ActorsAtInit, 0);
	EXPECT_EQ(MemberAtInit, nullptr);
	EXPECT_EQ(CountActors(AdemoEscActor::StaticClass()), 1);
	EXPECT_FALSE(First.IsValid());
	EXPECT_NE(EscActorOf(Subsystem()), nullptr);

	// A spawn check of a subsystem whose world is not initialised spawns nothing.
	UWorld* Loose = UWorld::CreateWorld(EWorldType::Game, false, "L_Loose", nullptr, false, true);
	UquilvaneWorldSubsystem* Unborn = NewObject<UquilvaneWorldSubsystem>(Loose);
	Unborn->SpawnExitActor();
	EXPECT_EQ(EscActorOf(Unborn), nullptr);
	int32 InLoose = 0;
	// Searches all objects by their owning world, so an exit actor would be found even if the
	// loose world did not list it.
	ForEachObjectOfClass(AdemoEscActor::StaticClass(), [&](UObject* O) { InLoose += O->GetTypedOuter<UWorld>() == Loose; });
	EXPECT_EQ(InLoose, 0);
}

TEST_F(FExitActor, WithTheSwitchOffASpawnCheckDestroysTheExitActorAndSpawnsNone)
{
	UquilvaneWorldSubsystem* S = Subsystem();
	AActor* Esc = EscActorOf(S);
	ASSERT_NE(Esc, nullptr);
	// The switch is read at the next spawn check, so turning it off leaves the existing actor
	// alone until SpawnExitActor runs.
	GameInstance()->bExitActor = false;
	S->SpawnExitActor();
	EXPECT_TRUE(Esc->IsActorBeingDestroyed());
	EXPECT_EQ(CountActors(AdemoEscActor::StaticClass()), 0);
	S->SpawnExitActor();
	EXPECT_EQ(CountActors(AdemoEscActor::StaticClass()), 0);

	Travel("L_B");
	EXPECT_EQ(CountActors(AdemoEscActor::StaticClass()), 0);
	EXPECT_EQ(EscActorOf(Subsystem()), nullptr);
}

TEST_F(FExitActor, TeardownOfAnotherWorldChangesNothingAndOfItsOwnForgetsBothActors)
{
	UquilvaneWorldSubsystem* S = Subsystem();
	AActor* Esc = EscActorOf(S);
	AActor* Debug = World()->SpawnActor<AActor>();
	// Planted by hand so the test can see that teardown clears this member together with the exit
	// actor's.
	DebugActorOf(S) = Debug;
	UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false, "L_Other", nullptr, false);

	S->HandleWorldTearDown(Other);
	EXPECT_EQ(EscActorOf(S), Esc);
	EXPECT_EQ(DebugActorOf(S), Debug);
	// The real event, for the other world.
	FWorldDelegates::OnWorldBeginTearDown.Broadcast(Other);
	EXPECT_EQ(EscActorOf(S), Esc);

	FWorldDelegates::OnWorldBeginTearDown.Broadcast(World());
	EXPECT_EQ(EscActorOf(S), nullptr);
	EXPECT_EQ(DebugActorOf(S), nullptr);
	// Teardown drops the subsystem's pointers and does not itself destroy the actors.
	EXPECT_FALSE(Esc->IsActorBeingDestroyed());
	EXPECT_FALSE(Debug->IsActorBeingDestroyed());
	Other->CleanupWorld();
}

TEST_F(FExitActor, WithoutAPlayerControllerNothingIsBoundAndInputIsNotEnabled)
{
	UEnhancedInputLocalPlayerSubsystem* Input = PlayerInput(Controller());
	// Removes the context added by the first world's exit actor, so if it is present below, the
	// new actor must have added it.
	Input->ClearAllMappings();
	// A world with no players: its exit actor finds no controller for player 0.
	UWorld* NoPlayers = UWorld::CreateWorld(EWorldType::Game, false, "L_NoPlayers", nullptr, false);
	AdemoEscActor* Esc = NoPlayers->SpawnActor<AdemoEscActor>();
	ASSERT_NE(Esc, nullptr);
	// Called directly because this world is not started by the harness, and the input setup under
	// test runs in BeginPlay.
	Esc->DispatchBeginPlay();
	UEnhancedInputComponent* Component = Cast<UEnhancedInputComponent>(Esc->InputComponent.Get());
	ASSERT_NE(Component, nullptr);
	EXPECT_TRUE(Component->GetActionEventBindings().IsEmpty());
	EXPECT_FALSE(Input->HasMappingContext(GameInstance()->KeyMappingContext));
	EXPECT_FALSE(Controller()->IsInputComponentInStack(Component));
	NoPlayers->CleanupWorld();
}

// Escape held through the travel into a world whose exit actor adds the context.
TEST_F(FExitActor, EscapeHeldWhenTheContextIsAddedDoesNothingUntilReleased)
{
	// Without this the context would already be active when the key goes down, and the press would
	// count as a new one.
	PlayerInput(Controller())->ClearAllMappings();
	Harness->InjectKeyEvent(EKeys::Escape, true);
	Harness->Tick(1);
	Travel("L_B");
	Harness->Tick(5);
	EXPECT_FALSE(Harness->IsExitRequested());
	Harness->InjectKeyEvent(EKeys::Escape, false);
	Harness->Tick(3);
	EXPECT_FALSE(Harness->IsExitRequested());
	// Neither the held key nor its release may trigger the action; the next full press does.
	EXPECT_TRUE(TraceNamed("InputAction").empty());

	Harness->InjectKeyEvent(EKeys::Escape, true);
	Harness->Tick(1);
	EXPECT_TRUE(Harness->IsExitRequested());
	ASSERT_EQ(TraceNamed("QuitRequested").size(), 1u);
	EXPECT_EQ(Harness->Shutdown(), 0);
}

TEST_F(FExitActor, EscapeQuitsThroughPlayerZeroOnTheFirstFrameOfThePress)
{
	const double At = 0.4;
	Harness->ScheduleKeyTap(EKeys::Escape, At);
	// The limit of 60 frames is two seconds at 30 frames per second, well beyond the expected
	// frame 12.
	ASSERT_TRUE(Harness->TickUntil([&] { return Harness->IsExitRequested(); }, 60));
	const auto Actions = TraceNamed("InputAction");
	const auto Quits = TraceNamed("QuitRequested");
	ASSERT_FALSE(Actions.empty());
	ASSERT_EQ(Quits.size(), 1u);
	EXPECT_EQ(Actions[0]["action"], "IA_quilvane_escdemo");
	EXPECT_EQ(Actions[0]["trigger"], "Started");
	// 30 frames per second: frame 12 is the first at 0.4 s.
	EXPECT_EQ(Actions[0]["frame"], 12);
	EXPECT_EQ(Quits[0]["frame"], 12);
	EXPECT_EQ(Quits[0]["command"], "quit");
	// The loop stops in the frame that asked to quit: 0.4 s times 30 frames per second is 12.
	EXPECT_EQ(Harness->GetLoop().GetFrameCount(), 12u);
	EXPECT_EQ(Harness->Shutdown(), 0);
}

TEST_F(FExitActor, TheSubsystemStepsTheEasingPoolEveryFrameExceptWhilePaused)
{
	UquilvaneWorldSubsystem* S = Subsystem();
	EXPECT_TRUE(S->IsTickableInEditor());
	EXPECT_FALSE(S->IsTickableWhenPaused());
	std::vector<float> Alphas;
	FDemoEasingFunc F;
	F.Duration = 1.0f;
	F.bActive = true;
	F.ValueCallback.BindLambda([&Alphas](float A) { Alphas.push_back(A); });
	const FEasingPool::FHandle Handle = FEasingPool::Append(std::move(F));
	Harness->Tick(3);
	ASSERT_EQ(Alphas.size(), 3u);
	// Three frames of 1/30 s make 0.1 of a one-second pass.
	EXPECT_NEAR(Alphas[2], 0.1f, 1e-5f);
	Controller()->SetPause(true);
	Harness->Tick(3);
	EXPECT_EQ(Alphas.size(), 3u);
	Controller()->SetPause(false);
	Harness->Tick(1);
	// One further value after unpausing shows that the paused frames were skipped and not caught
	// up.
	EXPECT_EQ(Alphas.size(), 4u);
	// The callback refers to the local Alphas, so the entry is deactivated here and the last frame
	// removes it before the vector goes away.
	if (FDemoEasingFunc* E = FEasingPool::Find(Handle)) DeactivateEntry(*E);
	Harness->Tick(1);
}
}
