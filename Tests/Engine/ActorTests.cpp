/*
 * Exercises the life of actors in a booted world: spawning with parameters, ticking, content
 * events, input and destruction. The fixture registers an empty map and boots into it, so actors
 * spawned by a test begin play at once. Tests advance time by ticking the harness and observe
 * results through actor fields, the shared event list, captured logs and trace records. Captures
 * start after the boot, which keeps its records out of the counts.
 */
#include "EngineTestFixtures.h"
#include "Camera/CameraActor.h"
#include "Camera/CameraComponent.h"
#include "Components/InputComponent.h"
#include "GameFramework/PlayerController.h"
#include "Kismet/GameplayStatics.h"
#include "LogCapture.h"
#include <gtest/gtest.h>

namespace
{
class ActorTest : public FEngineHarnessTest
{
protected:
	void SetUp() override
	{
		// The map has to be registered before Boot asks for it.
		Maps.Add("/Game/Maps/L_Empty", [](UWorld*) {});
		Boot("/Game/Maps/L_Empty");
	}
};

TEST_F(ActorTest, SpawnParametersNameOwnerFlagsAndCollisionHandling)
{
	// Created before the first spawn so that both the owner and the camera are recorded.
	FTraceCapture Trace;
	AActor* Owner = World->SpawnActor<ATestOrderActor>();
	ASSERT_TRUE(Owner);

	FActorSpawnParameters Params;
	Params.Name = FName("Escape");
	Params.Owner = Owner;
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	Params.bNoFail = true;
	Params.ObjectFlags = RF_Transient;
	const FVector Location(1.0, 2.0, 3.0);
	ACameraActor* Camera = World->SpawnActor<ACameraActor>(ACameraActor::StaticClass(), Location, FRotator(0.0, 90.0, 0.0), Params);
	ASSERT_TRUE(Camera);
	EXPECT_EQ(Camera->GetName(), "Escape");
	EXPECT_EQ(Camera->GetOwner(), Owner);
	EXPECT_TRUE(Camera->HasAnyFlags(RF_Transient));
	// Assigning ObjectFlags replaces the whole set, so RF_Transient is not joined by the
	// transactional flag.
	EXPECT_FALSE(Camera->HasAnyFlags(RF_Transactional));
	EXPECT_EQ(Camera->SpawnCollisionHandlingMethod, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
	EXPECT_EQ(Camera->GetLevel(), World->PersistentLevel);
	EXPECT_TRUE(World->PersistentLevel->Actors.Contains(Camera));
	// Spawned into a world in play: it begins play at once, with its default sub-object as root.
	EXPECT_TRUE(Camera->HasActorBegunPlay());
	UCameraComponent* CameraComponent = Camera->GetCameraComponent();
	ASSERT_TRUE(CameraComponent);
	EXPECT_EQ(Camera->GetRootComponent(), CameraComponent);
	EXPECT_EQ(CameraComponent->GetOwner(), Camera);
	EXPECT_TRUE(CameraComponent->HasAnyFlags(RF_DefaultSubObject));
	EXPECT_TRUE(CameraComponent->HasBegunPlay());
	EXPECT_FLOAT_EQ(CameraComponent->FieldOfView, 90.0f);
	EXPECT_EQ(Camera->GetActorLocation(), Location);
	EXPECT_DOUBLE_EQ(Camera->GetActorRotation().Yaw, 90.0);

	const auto Spawned = Trace.Named("ActorSpawned");
	// Records come in spawn order: index 0 is Owner and index 1 the camera.
	ASSERT_EQ(Spawned.size(), 2u);
	EXPECT_EQ(Spawned[1]["class"], "CameraActor");
	EXPECT_EQ(Spawned[1]["name"], "Escape");
	ASSERT_EQ(Trace.Named("ActorBeginPlay").size(), 2u);

	// The same name again: refused unless a unique name is acceptable.
	FLogCapture Log;
	// Params still holds the name "Escape", and the first camera is using it. Even with bNoFail
	// set, the result is null and one error is logged.
	EXPECT_EQ(World->SpawnActor<ACameraActor>(Params), nullptr);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"Escape"}), 1);
	// With Requested the name is a wish, so a clash leads to another name instead of a refusal.
	Params.NameMode = ESpawnActorNameMode::Requested;
	ACameraActor* Second = World->SpawnActor<ACameraActor>(Params);
	ASSERT_TRUE(Second);
	EXPECT_NE(Second->GetName(), "Escape");
}

TEST_F(ActorTest, SpawnRefusesWhatIsNoActorAndCopiesATemplate)
{
	FLogCapture Log;
	EXPECT_EQ(World->SpawnActor(nullptr), nullptr);
	EXPECT_EQ(World->SpawnActor(UGameInstance::StaticClass()), nullptr);
	// One warning for the null class and one for a class that is not an actor.
	EXPECT_EQ(Log.Warnings(), 2);

	ATestOrderActor* Template = World->SpawnActor<ATestOrderActor>();
	Template->Value = 42;
	FActorSpawnParameters Params;
	Params.Template = Template;
	ATestOrderActor* Copy = World->SpawnActor<ATestOrderActor>(Params);
	ASSERT_TRUE(Copy);
	EXPECT_EQ(Copy->Value, 42);
	// Copy is an ATestOrderActor, which cannot serve as the template of a camera.
	Params.Template = Copy;
	EXPECT_EQ(World->SpawnActor<ACameraActor>(ACameraActor::StaticClass(), Params), nullptr) << "a template of another class";
}

TEST_F(ActorTest, DestroyActorEndsPlayAndTheCollectorFreesIt)
{
	ATestOrderActor* Actor = World->SpawnActor<ATestOrderActor>();
	ASSERT_TRUE(Actor);
	// Lets the test ask about the actor after the collector has freed it, when the raw pointer may
	// no longer be used.
	TWeakObjectPtr<ATestOrderActor> Weak(Actor);
	FTraceCapture Trace;
	// Drops the events recorded while spawning, so the comparison below sees the effect of Destroy
	// alone.
	GEngineTestEvents.clear();
	EXPECT_TRUE(Actor->Destroy());
	EXPECT_EQ(JoinEvents(GEngineTestEvents), "EndPlay:" + std::string(*Actor->GetName()));
	EXPECT_FALSE(World->PersistentLevel->Actors.Contains(Actor));
	// The object is still in memory at this point. It has left the level and counts as invalid,
	// and the memory goes with the collection further down.
	EXPECT_FALSE(IsValid(Actor));
	EXPECT_EQ(Trace.Named("ActorDestroyed").size(), 1u);
	EXPECT_TRUE(Actor->Destroy()) << "destroying twice is harmless";
	CollectGarbage();
	EXPECT_TRUE(Weak.IsStale());
	// The world settings actor is refused, since the world cannot do without it.
	EXPECT_FALSE(World->DestroyActor(World->GetWorldSettings()));
}

TEST_F(ActorTest, TickRunsEveryFrameAfterBeginPlayAndNotWhilePaused)
{
	ATestOrderActor* Actor = World->SpawnActor<ATestOrderActor>();
	Harness->Tick(3);
	EXPECT_EQ(Actor->Ticks, 3);
	// The harness steps at 30 frames per second here, so the delta is 1/30 s.
	EXPECT_FLOAT_EQ(Actor->LastDelta, 1.0f / 30.0f);
	Actor->SetActorTickEnabled(false);
	Harness->Tick(1);
	EXPECT_EQ(Actor->Ticks, 3);
	Actor->SetActorTickEnabled(true);
	ASSERT_TRUE(UGameplayStatics::SetGamePaused(World, true));
	Harness->Tick(2);
	// Ticking is enabled again for this actor, so it is the pause that holds the count at 3.
	EXPECT_EQ(Actor->Ticks, 3);
	UGameplayStatics::SetGamePaused(World, false);
	Harness->Tick(1);
	EXPECT_EQ(Actor->Ticks, 4);
}

TEST_F(ActorTest, BeginPlayWithoutTheBaseWorkGivesNoContentEventNoTickAndNoBegunState)
{
	// A content body for the events of the test actor class.
	std::vector<std::string> Calls;
	UClass* Class = ATestOrderActor::StaticClass();
	// The body is stored on the function record of the class, not on one actor, so it applies to
	// every instance until it is cleared.
	Class->FindFunctionByName(FName("ReceiveBeginPlay"), false)->ScriptBody = [&](UObject*, void*) { Calls.push_back("ReceiveBeginPlay"); };
	// The float argument is the first thing in the parameter block, so the block pointer can be
	// read as a float pointer. ReceiveEndPlay below reads its one-byte reason in the same way.
	Class->FindFunctionByName(FName("ReceiveTick"), false)->ScriptBody = [&](UObject*, void* P) { Calls.push_back("ReceiveTick:" + std::to_string(*(float*)P)); };
	Class->FindFunctionByName(FName("ReceiveEndPlay"), false)->ScriptBody = [&](UObject*, void* P) { Calls.push_back("ReceiveEndPlay:" + std::to_string(*(uint8*)P)); };
	ATestNoSuperActor::StaticClass()->FindFunctionByName(FName("ReceiveBeginPlay"), false)->ScriptBody = [&](UObject*, void*) { Calls.push_back("NoSuper:ReceiveBeginPlay"); };

	ATestOrderActor* Actor = World->SpawnActor<ATestOrderActor>();
	ATestNoSuperActor* NoSuper = World->SpawnActor<ATestNoSuperActor>();
	Harness->Tick(1);
	Actor->Destroy();
	// The bodies capture the local Calls by reference and the class records outlive this test.
	// Left in place, they would write to a dead vector when a later actor begins play.
	for (UClass* C : {Class, ATestNoSuperActor::StaticClass()})
		for (const char* Name : {"ReceiveBeginPlay", "ReceiveTick", "ReceiveEndPlay"})
			if (UFunction* F = C->FindFunctionByName(FName(Name), false)) F->ScriptBody = nullptr;

	// One frame gives one tick event, and std::to_string prints 1/30 with six decimals. The final
	// 0 is the end-play reason passed for Destroy. No "NoSuper" entry may appear.
	EXPECT_EQ(JoinEvents(Calls), "ReceiveBeginPlay ReceiveTick:0.033333 ReceiveEndPlay:0");
	// The native BeginPlay did run. What is absent is the work of the base version: the content
	// event, the tick registration and the begun state.
	EXPECT_TRUE(std::find(GEngineTestEvents.begin(), GEngineTestEvents.end(), "NoSuperBeginPlay") != GEngineTestEvents.end());
	EXPECT_FALSE(NoSuper->HasActorBegunPlay());
	EXPECT_FALSE(NoSuper->PrimaryActorTick.IsTickFunctionRegistered());
}

TEST_F(ActorTest, EnableInputPushesTheActorsInputComponentOnTheControllersStack)
{
	APlayerController* PC = UGameplayStatics::GetPlayerController(World, 0);
	ASSERT_TRUE(PC);
	ASSERT_TRUE(PC->InputComponent) << "a local player controller has its own input component";
	AActor* A = World->SpawnActor<ATestOrderActor>();
	AActor* B = World->SpawnActor<ATestOrderActor>();
	// No component exists until EnableInput creates one.
	EXPECT_EQ(A->InputComponent, nullptr);
	A->EnableInput(PC);
	B->EnableInput(PC);
	A->EnableInput(PC);
	ASSERT_TRUE(A->InputComponent);
	EXPECT_EQ(A->InputComponent->GetClass(), UInputComponent::StaticClass());
	EXPECT_EQ(A->InputComponent->GetOwner(), A);
	// Three calls but two entries: the second call for A moves its component instead of adding it
	// twice. The end of the array is the top of the stack.
	ASSERT_EQ(PC->GetInputStack().Num(), 2);
	EXPECT_EQ(PC->GetInputStack()[0].Get(), B->InputComponent.Get());
	EXPECT_EQ(PC->GetInputStack()[1].Get(), A->InputComponent.Get()) << "enabling again moves it to the top";
	A->DisableInput(PC);
	EXPECT_FALSE(PC->IsInputComponentInStack(A->InputComponent));
	A->EnableInput(nullptr);
	// With a null controller nothing is pushed, so the component of B is the one left.
	EXPECT_EQ(PC->GetInputStack().Num(), 1);
}
}
