/*
 * Runs a demo programme from a data table. InitDemoActions copies the rows into DemoActions and
 * requests the assets they name; each completion fills its step and creates a player where the
 * step plays a sequence. The completion that brings AssetsLoaded up to AssetCount registers the
 * music triggers, does the optional shader, level and loading-screen work and sets bReadyForDemo.
 * After that, the callbacks bound in InitMusicHooks drive playback by bar and beat.
 */
#include "DemoSequencer.h"
#include "Engine/AssetManager.h"
#include "Engine/DataTable.h"
#include "Engine/Engine.h"
#include "Engine/LevelStreaming.h"
#include "Engine/World.h"
#include "Kismet/GameplayStatics.h"
#include "Kismet/KismetSystemLibrary.h"
#include "LevelSequence.h"
#include "LevelSequencePlayer.h"
#include "MovieSceneSequencePlaybackSettings.h"
#include "quilvaneGameInstance.h"

IMPLEMENT_UCLASS(ADemoSequencer, "/Script/quilvane", CLASS_None, nullptr)
{
	constexpr EPropertyFlags EditVisible = CPF_Edit | CPF_BlueprintVisible;
	BF_PROPERTY(DemoSequence, EditVisible);
	BF_PROPERTY(DemoActions, EditVisible);
	BF_PROPERTY(BlankSequence, EditVisible);
	BF_PROPERTY(bStartWithBlankSequence, EditVisible);
	BF_PROPERTY(bCompileshadersAfterLoad, EditVisible);
	BF_PROPERTY(bHideLevelsAfterCompile, EditVisible);
	BF_PROPERTY(bHideLoadingScreenAfterLoadAndCompile, EditVisible);
	BF_PROPERTY(AssetCount, CPF_BlueprintVisible);
	BF_PROPERTY(AssetsLoaded, CPF_BlueprintVisible);
	BF_PROPERTY(bReadyForDemo, CPF_BlueprintVisible);
	BF_PROPERTY(BlankSequencePlayer, CPF_BlueprintVisible);

	constexpr EFunctionFlags Callable = FUNC_Final | FUNC_Public | FUNC_BlueprintCallable;
	BF_FUNCTION(InitDemoActions, Callable, "SequenceTable");
	BF_FUNCTION(PlayBlankSequence, Callable);
	BF_FUNCTION(InitMusicHooks, Callable);
	BF_FUNCTION(HideAllLevels, Callable);
}

namespace
{
// Every message of the sequencer: ten seconds, blue, newer on top, scale 1.
void ShowMessage(int32 Key, const FString& Text)
{
	// A later message with the same key replaces the earlier one on screen; messages with
	// different keys stand together.
	if (GEngine) GEngine->AddOnScreenDebugMessage(Key, 10.0f, FColor(0, 0, 255, 255), Text, true, FVector2D(1.0, 1.0));
}

// The same for the blank sequence and the programme's sequences but for the loop count.
FMovieSceneSequencePlaybackSettings MakePlaybackSettings(int32 LoopCount)
{
	FMovieSceneSequencePlaybackSettings Settings;
	// Players wait for an explicit Play: at once for the blank sequence, from a music trigger for
	// the programme's.
	Settings.bAutoPlay = false;
	// A count of -1 repeats without end; 0 plays through once.
	Settings.LoopCount = LoopCount;
	Settings.PlayRate = 1.0f;
	Settings.StartTime = 0.0f;
	Settings.bPauseAtEnd = false;
	Settings.bInheritTickIntervalFromOwner = true;
	Settings.TickInterval.TickIntervalSeconds = 0.0f;
	Settings.TickInterval.EvaluationBudgetMicroseconds = 0;
	Settings.TickInterval.bTickWhenPaused = false;
	Settings.TickInterval.bAllowRounding = true;
	Settings.bRandomStartTime = false;
	Settings.bDisableMovementInput = false;
	Settings.bDisableLookAtInput = false;
	Settings.bHidePlayer = false;
	Settings.bHideHud = false;
	Settings.bDisableCameraCuts = false;
	Settings.bDynamicWeighting = false;
	Settings.FinishCompletionStateOverride = EMovieSceneCompletionModeOverride::None;
	return Settings;
}

// A programme row: the table's structure is the programme row or derives
// from it, the name is set and the table holds a row of that name.
const FquilvaneSequenceData* FindProgrammeRow(const UDataTable* Table, FName RowName)
{
	const UScriptStruct* RowStruct = Table->GetRowStruct();
	// Guards the cast below, since the unchecked lookup does not compare the row's type. Table
	// itself must not be null.
	if (!RowStruct || !RowStruct->IsChildOf(FquilvaneSequenceData::StaticStruct()) || RowName.IsNone()) return nullptr;
	return reinterpret_cast<const FquilvaneSequenceData*>(Table->FindRowUnchecked(RowName));
}

bool NamesAsset(const FSoftObjectPath& Path) { return !Path.GetLongPackageFName().IsNone(); }

bool PlaysSequence(EQuilvaneSequenceType Action)
{
	return Action == EQuilvaneSequenceType::PlaySequence || Action == EQuilvaneSequenceType::PlaySequenceLoop;
}

// Shows or hides the streaming level named after a step's loaded map.
void SetLevelVisible(const TWeakObjectPtr<ADemoSequencer>& WeakSequencer, const FString& LevelName, bool bVisible)
{
	ADemoSequencer* Sequencer = WeakSequencer.Get();
	if (!Sequencer) return;
	// Looked up each time the trigger fires, so a level absent from the world at that moment is
	// passed over.
	ULevelStreaming* Level = UGameplayStatics::GetStreamingLevel(Sequencer, FName(LevelName));
	if (!IsValid(Level)) return;
	Level->SetShouldBeVisible(bVisible);
	ShowMessage(8325, (bVisible ? FString("Setting visible Level: ") : FString("Hiding Level: ")) + LevelName);
}
}

ADemoSequencer::ADemoSequencer() { PrimaryActorTick.bCanEverTick = true; }

ADemoSequencer::~ADemoSequencer() = default;

void ADemoSequencer::BeginPlay()
{
	bReadyForDemo = false;
	if (UquilvaneGameInstance* GameInstance = GetDemoGameInstance()) GameInstance->InitMusic(FOnQuartzCommandEventBP());
	// InitDemoActions appends, so steps already in the list would otherwise precede the table's
	// rows.
	DemoActions.Empty();
	if (bStartWithBlankSequence)
	{
		PlayBlankSequence();
		ShowMessage(250, "Play blank sequence initiated");
	}
	if (DemoSequence) InitDemoActions(DemoSequence);
	// The base step comes last, so whatever it runs finds the steps already listed.
	Super::BeginPlay();
}

void ADemoSequencer::InitDemoActions(UDataTable* SequenceTable)
{
	if (!SequenceTable) return;
	const TArray<FName> RowNames = SequenceTable->GetRowNames();
	if (RowNames.IsEmpty()) return;

	// The count is final before the first request, so no completion can see a partial one.
	AssetCount = 0;
	// Uses the same two tests as the loop below, so the count equals the number of requests. Five
	// valid rows, two without an asset, give five steps and a count of 3.
	for (const FName& Name : RowNames)
		if (const FquilvaneSequenceData* Row = FindProgrammeRow(SequenceTable, Name); Row && NamesAsset(Row->AssetPath)) ++AssetCount;
	AssetsLoaded = 0;

	for (const FName& Name : RowNames)
	{
		const FquilvaneSequenceData* Row = FindProgrammeRow(SequenceTable, Name);
		if (!Row) continue;
		FdemoSequenceAction& Step = DemoActions.AddDefaulted_GetRef();
		Step.Bar = Row->Bar;
		Step.Beat = Row->Beat;
		Step.Action = Row->Action;
		Step.AssetPath = Row->AssetPath;
		// A StopSequence step finds its target by comparing its ReferenceRow with this name.
		Step.RowName = Name;
		Step.ReferenceRow = Row->ReferenceRow;
		// The step stays in the list without a load; stopping a sequence or quitting needs no
		// asset of its own.
		if (!NamesAsset(Row->AssetPath)) continue;

		FAssetLoadCompletion Completion;
		Completion.Sequencer = this;
		// An index, because adding later steps can move the array and leave a pointer dangling.
		Completion.StepIndex = DemoActions.Num() - 1;
		// A copy, so the completion does not depend on the table's row memory.
		Completion.Row = *Row;
		// The manager keeps the request alive until its completion has run; the handle is not kept.
		UAssetManager::GetStreamableManager().RequestAsyncLoad(
			TArray<FSoftObjectPath>{Row->AssetPath}, FStreamableDelegate::CreateLambda([Completion]() { OnAssetLoaded(Completion); }), 0, false,
			false, FString());
	}

	// Without requests there is no completion to set the flag.
	if (AssetCount == 0) bReadyForDemo = true;
}

void ADemoSequencer::OnAssetLoaded(FAssetLoadCompletion Completion)
{
	ADemoSequencer* Self = Completion.Sequencer.Get();
	if (!Self) return;
	// The list was shortened behind the request's back: nothing to fill, nothing to count.
	if (!Self->DemoActions.IsValidIndex(Completion.StepIndex)) return;

	// Resolving only finds an object already in memory; it starts no load and gives null when the
	// load failed.
	UObject* Loaded = Completion.Row.AssetPath.ResolveObject();
	{
		FdemoSequenceAction& Step = Self->DemoActions[Completion.StepIndex];
		// Means that the request has finished, not that it succeeded. A failed load is still
		// counted below, so it cannot hold up the rest, and InitMusicHooks tests ReferenceObject
		// before using it.
		Step.bLoaded = true;
		Step.ReferenceObject = Loaded;
	}
	const EQuilvaneSequenceType Action = Self->DemoActions[Completion.StepIndex].Action;
	// Other assets, such as a map for a level step, need no player and go straight to the count.
	if (ULevelSequence* Sequence = Cast<ULevelSequence>(Loaded); Sequence && PlaysSequence(Action))
	{
		ALevelSequenceActor* SpawnedActor = nullptr;
		const int32 LoopCount = Action == EQuilvaneSequenceType::PlaySequenceLoop ? -1 : 0;
		ULevelSequencePlayer* Player =
			ULevelSequencePlayer::CreateLevelSequencePlayer(Self, Sequence, MakePlaybackSettings(LoopCount), SpawnedActor);
		// Spawning runs engine code; find the step again rather than trust a reference across it.
		if (Self->DemoActions.IsValidIndex(Completion.StepIndex)) Self->DemoActions[Completion.StepIndex].LevelSequencePlayer = Player;
	}

	++Self->AssetsLoaded;
	// With an AssetCount of 3, the first two completions return here and the third goes on.
	if (Self->AssetsLoaded != Self->AssetCount) return;

	// Waits for all loads because a StopSequence step needs the player of another step, whose
	// asset may arrive later.
	Self->InitMusicHooks();
	UWorld* World = Self->GetWorld();
	UquilvaneGameInstance* GameInstance = World ? Cast<UquilvaneGameInstance>(World->GetGameInstance()) : nullptr;
	if (GameInstance)
	{
		if (Self->bCompileshadersAfterLoad)
		{
			GameInstance->CompileAllShaders();
			ShowMessage(245, "Shaders compiled");
		}
		if (Self->bHideLevelsAfterCompile) Self->HideAllLevels();
		// The loading screen goes last, after the shader and level calls have been made.
		if (Self->bHideLoadingScreenAfterLoadAndCompile)
		{
			GameInstance->RemoveLoadingScreen();
			ShowMessage(248, "Loading screen removed");
		}
	}
	else
	{
		ShowMessage(241, "Couldn't locate Demo Game Instance");
	}
	Self->bReadyForDemo = true;
	ShowMessage(252, "Ready for demo");
}

void ADemoSequencer::PlayBlankSequence()
{
	if (!BlankSequence) return;
	ALevelSequenceActor* SpawnedActor = nullptr;
	// A previous blank player is replaced, not stopped.
	BlankSequencePlayer = ULevelSequencePlayer::CreateLevelSequencePlayer(this, BlankSequence.Get(), MakePlaybackSettings(-1), SpawnedActor);
	// Auto-play is off, so the player stands still until this call.
	if (BlankSequencePlayer) BlankSequencePlayer->Play();
}

void ADemoSequencer::InitMusicHooks()
{
	if (DemoActions.IsEmpty()) return;
	UquilvaneGameInstance* GameInstance = GetDemoGameInstance();
	if (!GameInstance) return;

	// The closures hold weak references: the triggers outlive the sequencer and
	// its players across a level change, and then do nothing.
	const TWeakObjectPtr<ADemoSequencer> WeakSelf(this);
	// Passes a copy of the callback, so binding the step again leaves triggers registered earlier
	// unchanged.
	auto Register = [GameInstance](const FdemoSequenceAction& Step) {
		GameInstance->CreateMusicTrigger(FSimpleDelegate(Step.NativeCallback), Step.Bar, Step.Beat, true);
	};

	for (int32 P = 0; P < DemoActions.Num(); ++P)
	{
		FdemoSequenceAction& Step = DemoActions[P];
		switch (Step.Action)
		{
		case EQuilvaneSequenceType::PlaySequence:
		case EQuilvaneSequenceType::PlaySequenceLoop:
		{
			// A step whose asset failed to load gets no trigger.
			if (!IsValid(Step.ReferenceObject)) break;
			// Captures the blank player present now; one made by a later PlayBlankSequence is not
			// stopped by this trigger.
			const TWeakObjectPtr<ULevelSequencePlayer> Blank(BlankSequencePlayer.Get());
			const TWeakObjectPtr<ULevelSequencePlayer> Player(Step.LevelSequencePlayer);
			Step.NativeCallback.BindLambda([Blank, Player]() {
				// The blank sequence loops without end, so it has to be stopped before the step's
				// player starts.
				if (ULevelSequencePlayer* BlankPlayer = Blank.Get(); BlankPlayer && BlankPlayer->IsPlaying()) BlankPlayer->Stop();
				if (ULevelSequencePlayer* StepPlayer = Player.Get()) StepPlayer->Play();
			});
			Register(Step);
			break;
		}
		case EQuilvaneSequenceType::StopSequence:
			// One trigger per matching step; the step's own callback keeps the last.
			for (int32 Q = 0; Q < DemoActions.Num(); ++Q)
			{
				const FdemoSequenceAction& Match = DemoActions[Q];
				// Skips matches that have no player, such as a level step or a failed load. The
				// trigger uses the bar and beat of the stopping step, not those of the match.
				if (Match.RowName != Step.ReferenceRow || !IsValid(Match.LevelSequencePlayer)) continue;
				const TWeakObjectPtr<ULevelSequencePlayer> Player(Match.LevelSequencePlayer);
				Step.NativeCallback.BindLambda([Player]() {
					if (ULevelSequencePlayer* MatchPlayer = Player.Get()) MatchPlayer->Stop();
				});
				Register(Step);
			}
			break;
		case EQuilvaneSequenceType::LoadLevel:
		case EQuilvaneSequenceType::HideLevel:
		{
			if (!IsValid(Step.ReferenceObject)) break;
			const bool bVisible = Step.Action == EQuilvaneSequenceType::LoadLevel;
			// Only the name goes into the callback, so the trigger does not need the map object
			// when it fires.
			const FString LevelName = Step.ReferenceObject->GetName();
			Step.NativeCallback.BindLambda([WeakSelf, LevelName, bVisible]() { SetLevelVisible(WeakSelf, LevelName, bVisible); });
			Register(Step);
			break;
		}
		case EQuilvaneSequenceType::Quit:
			Step.NativeCallback.BindLambda([WeakSelf]() {
				if (ADemoSequencer* Sequencer = WeakSelf.Get()) UKismetSystemLibrary::QuitGame(Sequencer, nullptr, EQuitPreference::Quit, false);
			});
			Register(Step);
			break;
		// Any other action stays in the list but gets no trigger.
		default:
			break;
		}
	}
}

void ADemoSequencer::HideAllLevels()
{
	UWorld* World = GetWorld();
	if (!World) return;
	int32 Handled = 0;
	// Walks a copy of the list, so a change to the world's own list during the loop cannot upset
	// it.
	for (ULevelStreaming* Level : TArray<TObjectPtr<ULevelStreaming>>(World->GetStreamingLevels()))
	{
		if (!Level) continue;
		const FString PackageName = Level->GetWorldAssetPackageName();
		Level->SetShouldBeVisible(false);
		// Each level gets its own key, 1025, 1026, 1027 and so on, so the messages do not replace
		// one another; null entries use up no key.
		ShowMessage(1025 + Handled, "Hiding sub level: " + PackageName);
		++Handled;
	}
}
