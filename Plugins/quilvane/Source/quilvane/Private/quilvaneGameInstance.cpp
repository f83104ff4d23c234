/*
 * Holds the demo's shared services: a Quartz clock with the music played on it, a list of
 * bar-and-beat triggers, one level sequence player and the loading screen. InitMusic has to
 * succeed before PlayMusic acts, and StopMusic acts only while music is playing. Once the clock
 * runs, each beat calls InternalMusicTriggerEvent, which runs the triggers due at that position.
 * GetDemoGameInstance finds this object for callers that have no world at hand.
 */
#include "quilvaneGameInstance.h"
#include "AssetCompilingManager.h"
#include "Blueprint/UserWidget.h"
#include "Components/AudioComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Engine/WorldContext.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "Kismet/GameplayStaticsAudio.h"
#include "LevelSequence.h"
#include "LevelSequencePlayer.h"
#include "Materials/MaterialInterface.h"
#include "MovieSceneSequencePlaybackSettings.h"
#include "Quartz/QuartzClockHandle.h"
#include "Quartz/QuartzSubsystem.h"
#include "Sound/SoundBase.h"
#include "UObject/ConstructorHelpers.h"
#include "demoDebugActor.h"

// The content event raised when the loading screen is shown.
static const FName NAME_LoadingScreenAnimationStart("LoadingScreenAnimationStart");

// One entry of the trigger list. The CreateMusicTrigger overload that adds it fills either
// EventFunction or NativeCallback; the native one is not registered here, so reflection does not
// see it.
IMPLEMENT_USTRUCT(FMusicTriggerEvent, "/Script/quilvane")
{
	BF_PROPERTY(Bar, CPF_None);
	BF_PROPERTY(Beat, CPF_None);
	BF_PROPERTY(EventFunction, CPF_None);
	BF_PROPERTY(bTriggerOnce, CPF_None);
	BF_PROPERTY(bTriggered, CPF_None);
}

// Transient and the "Game" config come from the base class.
IMPLEMENT_UCLASS(UquilvaneGameInstance, "/Script/quilvane", CLASS_None, nullptr)
{
	constexpr EPropertyFlags EditVisible = CPF_Edit | CPF_BlueprintVisible;
	constexpr EPropertyFlags Private = CPF_NativeAccessSpecifierPrivate;
	BF_PROPERTY(bExitActor, EditVisible);
	BF_PROPERTY(KeyMappingContext, EditVisible | CPF_BlueprintReadOnly);
	BF_PROPERTY(EscAction, EditVisible | CPF_BlueprintReadOnly);
	BF_PROPERTY(MusicTempo, EditVisible);
	BF_PROPERTY(bMusicPlaying, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
	BF_PROPERTY(startMusicBar, EditVisible);
	BF_PROPERTY(bMute, EditVisible);
	BF_PROPERTY(bMusicInit, EditVisible);
	BF_PROPERTY(DemoMusic, EditVisible);
	BF_PROPERTY(LoadingScreenWidget, EditVisible);
	BF_PROPERTY(LoadingScreenWidgetInstance, CPF_BlueprintVisible | CPF_ExportObject | CPF_InstancedReference);
	BF_PROPERTY(bDebug, EditVisible);
	BF_PROPERTY(bPaused, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
	BF_PROPERTY(debugActor, Private);
	BF_PROPERTY(QuartzClockHandle, Private);
	BF_PROPERTY(AudioComponent, Private | CPF_ExportObject | CPF_InstancedReference);
	BF_PROPERTY(LevelSequencePlayer, Private);
	BF_PROPERTY(MusicTriggerEvents, Private);
	BF_PROPERTY(BeatCounterInternal, Private);

	constexpr EFunctionFlags Callable = FUNC_Final | FUNC_Public | FUNC_BlueprintCallable;
	BF_FUNCTION(InitMusic, Callable, "BeatEvent");
	BF_FUNCTION(PlayMusic, Callable, "PlayEvent");
	BF_FUNCTION(StopMusic, Callable);
	BF_FUNCTION(TogglePause, Callable);
	BF_FUNCTION(SubscribeToBeat, Callable, "Event");
	// CreateMusicTrigger is overloaded, so the signature is spelled out to pick the Blueprint
	// overload; the one taking a native callback stays C++ only.
	BF_FUNCTION_SIG(CreateMusicTrigger, void (ThisType::*)(FMusicTriggerEventBP, int32, int32, bool), Callable, "EventBP", "Bar", "Beat",
	                "bTriggerOnce");
	BF_FUNCTION(GetMusicTime, Callable, "Bar", "Beat", "Fraction", "min", "sec");
	// This registration is required although no Blueprint calls the function: InitMusic binds it
	// to the beat by name.
	BF_FUNCTION(InternalMusicTriggerEvent, FUNC_Final | FUNC_Private, "ClockName", "QuantizationType", "NumBars", "Beat", "BeatFraction");
	BF_FUNCTION(Init, Callable);
	BF_FUNCTION(TriggerLevelSequence, Callable, "InLevelSequence", "bPauseEnd", "bLooping");
	BF_FUNCTION(StopInternalSequence, Callable);
	BF_FUNCTION(GetSequencePlayer, Callable);
	BF_FUNCTION(ShowLoadingScreen, Callable);
	BF_FUNCTION(RemoveLoadingScreen, Callable);
	BF_FUNCTION(CompileAllShaders, Callable);
	BF_FUNCTION(RunningEditor, Callable | FUNC_BlueprintPure);
	BF_EVENT(LoadingScreenAnimationStart, FUNC_Public | FUNC_BlueprintCallable);
	BF_EVENT(LoadingScreenAnimationEnd, FUNC_Public | FUNC_BlueprintCallable);
}

UquilvaneGameInstance::UquilvaneGameInstance()
{
	// Loaded once per process, on the first construction (the default object).
	static ConstructorHelpers::FObjectFinder<UInputAction> EscFinder(
		TEXT("InputAction'/quilvane/Input/IA_quilvane_escdemo.IA_quilvane_escdemo'"));
	EscAction = EscFinder.Object;
	static ConstructorHelpers::FObjectFinder<UInputMappingContext> ContextFinder(
		TEXT("InputMappingContext'/quilvane/Input/IMC_quilvane.IMC_quilvane'"));
	KeyMappingContext = ContextFinder.Object;
}

UquilvaneGameInstance::~UquilvaneGameInstance() = default;

// ---------------------------------------------------------------------------
// Music

void UquilvaneGameInstance::InitMusic(FOnQuartzCommandEventBP BeatEvent)
{
	// A repeated call keeps the present clock and sound. StopMusic and Init clear the flag, after
	// which the set-up can run again.
	if (bMusicInit) return;
	UWorld* World = GetWorld();
	if (!World) return;
	UQuartzSubsystem* Quartz = World->GetSubsystem<UQuartzSubsystem>();
	FQuartzClockSettings Settings;
	// PlayMusic assumes these four beats per bar when it computes its start offset, so the two
	// must change together.
	Settings.TimeSignature.NumBeats = 4;
	Settings.TimeSignature.BeatType = EQuartzTimeSignatureQuantization::QuarterNote;
	Settings.TimeSignature.OptionalPulseOverride.Empty();
	// Lets the clock carry on when the level changes.
	Settings.bIgnoreLevelChange = true;
	// The false leaves the settings of an existing clock of this name as they are; the true has
	// the audio engine drive the clock.
	QuartzClockHandle = Quartz ? Quartz->CreateNewClock(this, FName("Democlock"), Settings, false, true) : nullptr;
	// BeatEvent reports on this tempo command, not on every beat; SubscribeToBeat is the call for
	// the latter.
	if (QuartzClockHandle)
		QuartzClockHandle->SetBeatsPerMinute(this, MusicQuantizationBoundary, BeatEvent, QuartzClockHandle, MusicTempo);

	USoundBase* Music = DemoMusic.Get();
	// Loads the sound on the spot if it is not in memory yet, which blocks the caller meanwhile.
	if (!Music) Music = DemoMusic.LoadSynchronous();
	// The clock handle may already be set here while bMusicInit stays false: triggers can then be
	// registered, but PlayMusic does nothing.
	if (!Music) return;

	// The last two arguments let the component persist across a level change and destroy itself
	// when the sound ends.
	AudioComponent = UGameplayStaticsAudio::CreateSound2D(this, Music, 1.0f, 1.0f, 0.0f, nullptr, true, true);
	if (!IsValid(AudioComponent) || !IsValid(QuartzClockHandle)) return;
	BeatCounterInternal.Unbind();
	BeatCounterInternal.BindUFunction(this, FName("InternalMusicTriggerEvent"));
	QuartzClockHandle->SubscribeToQuantizationEvent(this, EQuartzCommandQuantization::Beat, BeatCounterInternal, QuartzClockHandle);
	// Set last, so that a failure at any earlier step leaves it false and a later call tries
	// again.
	bMusicInit = true;
}

void UquilvaneGameInstance::PlayMusic(FOnQuartzCommandEventBP PlayEvent)
{
	if (!AudioComponent || !QuartzClockHandle || !bMusicInit) return;
	// Four beats of 60 / tempo seconds per bar, in single precision: the
	// quotient first, then times the start bar. A tempo that is not positive
	// has no bar length; the sound then starts at its beginning.
	float StartOffset = 0.0f;
	if (MusicTempo > 0.0f)
	{
		// At tempo 120 a bar lasts 240 / 120 = 2 seconds, so start bar 8 skips 16 seconds into the
		// sound. The clock itself does not skip, which is why the beat handler and GetMusicTime
		// add startMusicBar to its bar count.
		const float BarSeconds = 240.0f / MusicTempo;
		StartOffset = BarSeconds * (float)startMusicBar;
	}
	AudioComponent->PlayQuantized(this, QuartzClockHandle, MusicQuantizationBoundary, PlayEvent, StartOffset, 0.0f, 1.0f,
	                              EAudioFaderCurve::Linear);
	// Started after the sound is queued, so the play command is already waiting when the clock
	// begins to count.
	QuartzClockHandle->StartClock(this, QuartzClockHandle);
	bMusicPlaying = true;
}

void UquilvaneGameInstance::StopMusic()
{
	if (!AudioComponent || !QuartzClockHandle || !bMusicInit || !bMusicPlaying) return;
	AudioComponent->Stop();
	// The true also cancels commands still pending on the clock.
	QuartzClockHandle->StopClock(this, true, QuartzClockHandle);
	// Makes a new InitMusic necessary before the next PlayMusic. The trigger list is kept, and
	// one-shot triggers that have run stay spent.
	bMusicInit = false;
	bMusicPlaying = false;
}

void UquilvaneGameInstance::TogglePause()
{
	// The flag flips first, and the sequence, clock and sound are then each brought in line with
	// it, if they exist.
	bPaused = !bPaused;
	if (IsValid(LevelSequencePlayer))
	{
		// Testing for the paused state on resume keeps a sequence that was stopped, or had ended,
		// from being started again.
		if (bPaused && LevelSequencePlayer->IsPlaying()) LevelSequencePlayer->Pause();
		else if (!bPaused && LevelSequencePlayer->IsPaused()) LevelSequencePlayer->Play();
	}
	if (IsValid(QuartzClockHandle))
	{
		// Pausing the clock holds the beat count, so no music trigger comes due while the sound is
		// silent.
		if (bPaused) QuartzClockHandle->PauseClock(this, QuartzClockHandle);
		else QuartzClockHandle->StartClock(this, QuartzClockHandle);
	}
	if (IsValid(AudioComponent)) AudioComponent->SetPaused(bPaused);
}

void UquilvaneGameInstance::SubscribeToBeat(FOnQuartzMetronomeEventBP Event)
{
	if (!IsValid(QuartzClockHandle)) return;
	QuartzClockHandle->SubscribeToQuantizationEvent(this, EQuartzCommandQuantization::Beat, Event, QuartzClockHandle);
}

void UquilvaneGameInstance::CreateMusicTrigger(FMusicTriggerEventBP EventBP, int32 Bar, int32 Beat, bool bTriggerOnce)
{
	// Without a clock the request is dropped silently, so InitMusic has to come first.
	if (!IsValid(QuartzClockHandle)) return;
	FMusicTriggerEvent& T = MusicTriggerEvents.AddDefaulted_GetRef();
	T.Bar = Bar;
	T.Beat = Beat;
	T.EventFunction = EventBP;
	T.bTriggerOnce = bTriggerOnce;
	T.bTriggered = false;
}

// Works as the overload above, with the same need for a clock, but stores a native callback in
// place of the Blueprint event.
void UquilvaneGameInstance::CreateMusicTrigger(FSimpleDelegate Callback, int32 Bar, int32 Beat, bool bTriggerOnce)
{
	if (!IsValid(QuartzClockHandle)) return;
	FMusicTriggerEvent& T = MusicTriggerEvents.AddDefaulted_GetRef();
	T.Bar = Bar;
	T.Beat = Beat;
	T.NativeCallback = Callback;
	T.bTriggerOnce = bTriggerOnce;
	T.bTriggered = false;
}

void UquilvaneGameInstance::InternalMusicTriggerEvent(FName, EQuartzCommandQuantization, int32 NumBars, int32 Beat, float)
{
	if (MusicTriggerEvents.IsEmpty()) return;
	// Triggers are written in bars of the music, not of the clock: with startMusicBar 8, clock bar
	// 3 runs the triggers set for bar 11.
	const int32 Bar = NumBars + startMusicBar;
	// Only the triggers present when the beat arrived; one added by a callback
	// waits for the next beat. A callback may grow the list or empty it (Init),
	// so each trigger is found again by index, the visit ends once the list has
	// been emptied (even if refilled), and the callables are copied before they run.
	const int32 Count = MusicTriggerEvents.Num();
	const uint32 Generation = TriggerListGeneration;
	for (int32 I = 0; I < Count && I < MusicTriggerEvents.Num() && Generation == TriggerListGeneration; ++I)
	{
		FMusicTriggerEvent& T = MusicTriggerEvents[I];
		// The match is exact, so a trigger registered after its beat has passed is not made up for
		// later.
		if (T.Bar != Bar || T.Beat != Beat) continue;
		if (T.bTriggerOnce && T.bTriggered) continue;
		// Marked before the callbacks run, because T may dangle once one of them has grown the
		// array.
		T.bTriggered = true;
		const FMusicTriggerEventBP Event = T.EventFunction;
		const FSimpleDelegate Native = T.NativeCallback;
		if (Event.IsBound()) Event.Execute();
		if (Native.IsBound()) Native.Execute();
	}
}

void UquilvaneGameInstance::GetMusicTime(int32& Bar, int32& Beat, float& Fraction, int32& min, int32& sec)
{
	// Cleared first, so a caller without a clock reads zeros.
	Bar = Beat = min = sec = 0;
	Fraction = 0.0f;
	if (!IsValid(QuartzClockHandle)) return;
	const FQuartzTransportTimeStamp Stamp = QuartzClockHandle->GetCurrentTimestamp(this);
	Bar = Stamp.Bars + startMusicBar;
	Beat = Stamp.Beat;
	Fraction = Stamp.BeatFraction;
	// Whole seconds of clock time: 125.7 becomes 125, giving min 2 and sec 5. Unlike Bar, this
	// does not include the part of the music skipped by startMusicBar.
	const int32 S = (int32)Stamp.Seconds;
	min = S / 60;
	sec = S % 60;
}

// ---------------------------------------------------------------------------
// Services

void UquilvaneGameInstance::Init()
{
	Super::Init();
	bMusicPlaying = false;
	bMusicInit = false;
	MusicTriggerEvents.Empty();
	// Goes with the emptying above: a beat handler that is in the middle of its loop sees the
	// changed number and stops.
	++TriggerListGeneration;
	bPaused = false;
}

void UquilvaneGameInstance::TriggerLevelSequence(ULevelSequence* InLevelSequence, bool bPauseEnd, bool bLooping)
{
	// The player is replaced below, and a sequence still playing on the old one could then no
	// longer be stopped from here.
	if (IsValid(LevelSequencePlayer) && LevelSequencePlayer->IsPlaying()) LevelSequencePlayer->Stop();
	FMovieSceneSequencePlaybackSettings Settings;
	Settings.bPauseAtEnd = bPauseEnd;
	ALevelSequenceActor* OutActor = nullptr;
	LevelSequencePlayer = ULevelSequencePlayer::CreateLevelSequencePlayer(this, InLevelSequence, Settings, OutActor);
	if (!LevelSequencePlayer) return;
	// A loop count of -1 repeats without end.
	if (bLooping) LevelSequencePlayer->PlayLooping(-1);
	else LevelSequencePlayer->Play();
}

void UquilvaneGameInstance::StopInternalSequence()
{
	if (IsValid(LevelSequencePlayer)) LevelSequencePlayer->Stop();
}

ULevelSequencePlayer* UquilvaneGameInstance::GetSequencePlayer()
{
	return IsValid(LevelSequencePlayer) ? LevelSequencePlayer : nullptr;
}

void UquilvaneGameInstance::ShowLoadingScreen()
{
	UClass* WidgetClass = LoadingScreenWidget.Get();
	// With no class set there is no loading screen, and the start event is not raised either.
	if (!WidgetClass) return;
	LoadingScreenWidgetInstance = CreateWidget<UUserWidget>(this, WidgetClass);
	if (!LoadingScreenWidgetInstance) return;
	// Kept because the viewport needs this same Slate widget again to remove it.
	LoadingScreenSlateWidget = LoadingScreenWidgetInstance->TakeWidget();
	if (UGameViewportClient* Viewport = GetGameViewportClient())
		Viewport->AddViewportWidgetContent(LoadingScreenSlateWidget.ToSharedRef(), 1000);
	CallFunctionByName(NAME_LoadingScreenAnimationStart);
}

void UquilvaneGameInstance::RemoveLoadingScreen()
{
	// The instance pointer survives removal, so a second call passes this test but finds no Slate
	// widget left to take out of the viewport.
	if (!LoadingScreenWidgetInstance) return;
	if (UGameViewportClient* Viewport = GetGameViewportClient())
		if (LoadingScreenSlateWidget.IsValid()) Viewport->RemoveViewportWidgetContent(LoadingScreenSlateWidget.ToSharedRef());
	LoadingScreenSlateWidget.Reset();
	LoadingScreenWidgetInstance->RemoveFromParent();
}

void UquilvaneGameInstance::CompileAllShaders()
{
	UWorld* World = GetWorld();
	if (!World) return;
	// Submitted before the wait below, so that the wait covers this world's outstanding shader
	// jobs too.
	UMaterialInterface::SubmitRemainingJobsForWorld(World, (EMaterialShaderPrecompileMode)1);
	FAssetCompilingManager::Get().FinishAllCompilation();
}

bool UquilvaneGameInstance::RunningEditor() { return false; }

// ---------------------------------------------------------------------------

UquilvaneGameInstance* GetDemoGameInstance()
{
	if (!GEngine) return nullptr;
	UGameInstance* Found = nullptr;
	UGameViewportClient* Viewport = GEngine->GameViewport.Get();
	// A viewport with a world settles the search, even if that world has no game instance.
	if (Viewport && Viewport->GetWorld())
	{
		Found = Viewport->GetWorld()->GetGameInstance();
	}
	else
	{
		// The last context of each type wins, also when its world is empty.
		UWorld* PIE = nullptr;
		UWorld* Preview = nullptr;
		UWorld* Editor = nullptr;
		UWorld* Game = nullptr;
		for (const auto& Context : GEngine->GetWorldContexts())
		{
			switch (Context->WorldType)
			{
			case EWorldType::PIE: PIE = Context->World(); break;
			case EWorldType::GamePreview: Preview = Context->World(); break;
			case EWorldType::Editor: Editor = Context->World(); break;
			case EWorldType::Game: Game = Context->World(); break;
			default: break;
			}
		}
		// The first world that exists wins, in this order. If it has no game instance the result
		// is null; the remaining worlds are not tried.
		UWorld* World = PIE ? PIE : Preview ? Preview : Editor ? Editor : Game;
		Found = World ? World->GetGameInstance() : nullptr;
	}
	return Cast<UquilvaneGameInstance>(Found);
}
