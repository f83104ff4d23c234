#pragma once
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "quilvaneSequenceTypes.h"

class UDataTable;
class ULevelSequence;
class ULevelSequencePlayer;

// Turns the programme data table into running steps: loads every step's
// asset asynchronously, makes the players of the sequences, and when the last
// asset has arrived registers one music trigger per step with the game
// instance, then compiles shaders, hides the streaming levels and removes the
// loading screen as its flags say.
UCLASS(Config = Engine)
class QUILVANE_API ADemoSequencer : public AActor
{
	DECLARE_UCLASS(ADemoSequencer, AActor)
public:
	ADemoSequencer();
	~ADemoSequencer() override;

	UDataTable* DemoSequence = nullptr;
	TArray<FdemoSequenceAction> DemoActions;
	TObjectPtr<ULevelSequence> BlankSequence;
	bool bStartWithBlankSequence = true;
	bool bCompileshadersAfterLoad = true;
	bool bHideLevelsAfterCompile = true;
	bool bHideLoadingScreenAfterLoadAndCompile = true;
	int32 AssetCount = 0;
	int32 AssetsLoaded = 0;
	bool bReadyForDemo = false;
	TObjectPtr<ULevelSequencePlayer> BlankSequencePlayer;

	// Appends one step per programme row and starts one load per row that names an asset.
	void InitDemoActions(UDataTable* SequenceTable);
	// Starts the blank sequence, looping, with a new player.
	void PlayBlankSequence();
	// Registers every step's music trigger with the game instance.
	void InitMusicHooks();
	// Hides every streaming level of the world.
	void HideAllLevels();

protected:
	void BeginPlay() override;

private:
	// What one load request carries to its completion.
	struct FAssetLoadCompletion
	{
		TWeakObjectPtr<ADemoSequencer> Sequencer;
		int32 StepIndex = INDEX_NONE;
		// The programme part of the row the step was made from, copied so that
		// a completion never reads a table that has gone away.
		FquilvaneSequenceData Row;
	};
	static void OnAssetLoaded(FAssetLoadCompletion Completion);
};
