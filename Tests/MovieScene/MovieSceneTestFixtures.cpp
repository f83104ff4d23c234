/*
 * Registers the test types with the reflection system and builds the world that the sequence tests
 * run in. SetUp starts play and begins gathering engine trace events; tests then make a sequence,
 * wrap it in a player and step the world with Tick. Results come back through the actor's
 * properties, the listener's counters, the trace and the captured log. TearDown undoes SetUp and
 * collects what the test made.
 */
#include "MovieSceneTestFixtures.h"
#include "EngineTrace.h"

IMPLEMENT_USTRUCT(FMovieSceneTestLook, "/Script/MovieSceneTests")
{
	BF_PROPERTY(Bloom, CPF_Edit);
	BF_PROPERTY(Tint, CPF_Edit);
}

IMPLEMENT_UCLASS(UMovieSceneTestLightComponent, "/Script/MovieSceneTests", CLASS_None, nullptr)
{
	BF_PROPERTY(Intensity, CPF_Edit);
}

IMPLEMENT_UCLASS(AMovieSceneTestActor, "/Script/MovieSceneTests", CLASS_None, nullptr)
{
	// Track paths such as "Intensity" or "Look.Bloom" are looked up among these registered names.
	BF_PROPERTY(Intensity, CPF_Edit);
	BF_PROPERTY(Exposure, CPF_Edit);
	BF_PROPERTY(Count, CPF_Edit);
	BF_PROPERTY(Offset, CPF_Edit);
	BF_PROPERTY(Color, CPF_Edit);
	BF_PROPERTY(Look, CPF_Edit);
	BF_PROPERTY(LightComponent, CPF_InstancedReference | CPF_ExportObject);
	BF_PROPERTY(Nothing, CPF_Edit);
	BF_FUNCTION(Flash, FUNC_BlueprintCallable | FUNC_Public);
}

AMovieSceneTestActor::AMovieSceneTestActor()
{
	PrimaryActorTick.bCanEverTick = true;
	RootComponent = CreateDefaultSubobject<USceneComponent>(FName("Root"));
	LightComponent = CreateDefaultSubobject<UMovieSceneTestLightComponent>(FName("LightComponent"));
}

void AMovieSceneTestActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// The default of -1 leaves Intensity alone, while 0 counts as set.
	if (TickIntensity >= 0.0f) Intensity = TickIntensity;
}

// The frame is read at the moment of the call, so a test can tell when in playback the event came;
// -1 stands for no watched player.
void AMovieSceneTestActor::Flash() { FlashFrames.push_back(Watched ? Watched->GetCurrentTime().Time.FrameNumber.Value : -1); }

IMPLEMENT_UCLASS(UMovieSceneTestListener, "/Script/MovieSceneTests", CLASS_None, nullptr)
{
	BF_FUNCTION(HandleFinished, FUNC_Public);
	BF_FUNCTION(HandleStopped, FUNC_Public);
}

void UMovieSceneTestListener::Listen(UMovieSceneSequencePlayer* Player)
{
	Player->OnFinished.AddDynamic(this, &UMovieSceneTestListener::HandleFinished);
	Player->OnStop.AddDynamic(this, &UMovieSceneTestListener::HandleStopped);
}

void FMovieSceneTest::SetUp()
{
	World = UWorld::CreateWorld(EWorldType::Game, false);
	World->BeginPlay();
	TraceHandle = FEngineTrace::AddListener([this](const nlohmann::json& J) { Trace.push_back(J); });
}

void FMovieSceneTest::TearDown()
{
	// The listener holds this fixture's pointer, so it must go before the fixture does. Removing
	// it first also keeps the teardown's own events out of Trace.
	FEngineTrace::RemoveListener(TraceHandle);
	World->BeginTearingDown();
	World->EndPlay(EEndPlayReason::Quit);
	World->CleanupWorld();
	World->MarkWorldAsGarbage();
	// A rooted world cannot be reclaimed, so this comes before the collection.
	World->RemoveFromRoot();
	CollectGarbage();
}

ULevelSequence* FMovieSceneTest::NewSequence(FFrameRate Rate, int32 Start, int32 End, std::initializer_list<const char*> Bindings, const char* Name)
{
	ULevelSequence* Sequence = NewObject<ULevelSequence>(GetTransientPackage(), ULevelSequence::StaticClass(), FName(Name));
	Sequence->DisplayRate = Rate;
	Sequence->PlaybackStart = Start;
	Sequence->PlaybackEnd = End;
	// With no actor named, a binding falls back on its own name to find the actor.
	for (const char* B : Bindings) Sequence->Bindings.Add(FLevelSequenceBinding{FName(B), NAME_None});
	return Sequence;
}

ULevelSequencePlayer* FMovieSceneTest::MakePlayer(ULevelSequence* Sequence, const FMovieSceneSequencePlaybackSettings& Settings)
{
	LastActor = nullptr;
	return ULevelSequencePlayer::CreateLevelSequencePlayer(World, Sequence, Settings, LastActor);
}

void FMovieSceneTest::Tick(int32 Frames, float DeltaSeconds)
{
	for (int32 I = 0; I < Frames; ++I) World->Tick(LEVELTICK_All, DeltaSeconds);
}

int FMovieSceneTest::MovieSceneWarnings(std::initializer_list<const char*> Pieces) const
{
	int N = 0;
	for (const FLogCapture::FLine& Line : Log.Lines)
	{
		// More severe levels have lower numbers, so this takes warnings and errors. With no pieces
		// given, each such line counts.
		bool bAll = Line.Category == "LogMovieScene" && Line.Verbosity <= ELogVerbosity::Warning;
		for (const char* P : Pieces) bAll = bAll && Line.Message.find(P) != std::string::npos;
		N += bAll;
	}
	return N;
}
