#pragma once
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Engine/GameInstance.h"
#include "Sound/QuartzQuantizationUtilities.h"
#include "Templates/SubclassOf.h"
#include "UObject/Reflection.h"
#include "UObject/SoftObjectPtr.h"
#include "quilvaneDelegates.h"

class AdemoDebugActor;
class SWidget;
class UAudioComponent;
class UInputAction;
class UInputMappingContext;
class ULevelSequence;
class ULevelSequencePlayer;
class UQuartzClockHandle;
class USoundBase;
class UUserWidget;

// A music trigger: fires its content event, then its native callback, when
// the music reaches its bar and beat.
USTRUCT()
struct FMusicTriggerEvent
{
	DECLARE_USTRUCT_ROOT(FMusicTriggerEvent)

	int32 Bar = 1;
	int32 Beat = 1;
	FMusicTriggerEventBP EventFunction;
	FSimpleDelegate NativeCallback;
	bool bTriggerOnce = true;
	bool bTriggered = false;
};

// The show's game instance: the music clock "Democlock" and its triggers, the
// music, one level-sequence player for content, the loading screen and the
// request to compile outstanding shaders.
UCLASS()
class QUILVANE_API UquilvaneGameInstance : public UGameInstance
{
	DECLARE_UCLASS(UquilvaneGameInstance, UGameInstance)
	friend class AdemoDebugActor;

public:
	UquilvaneGameInstance();
	~UquilvaneGameInstance() override;

	bool bExitActor = true;
	UInputMappingContext* KeyMappingContext = nullptr;
	UInputAction* EscAction = nullptr;
	float MusicTempo = 120.0f;
	bool bMusicPlaying = false;
	int32 startMusicBar = 0;
	bool bMute = false;
	bool bMusicInit = false;
	TSoftObjectPtr<USoundBase> DemoMusic;
	TSubclassOf<UUserWidget> LoadingScreenWidget;
	TObjectPtr<UUserWidget> LoadingScreenWidgetInstance;
	TSharedPtr<SWidget> LoadingScreenSlateWidget;
	bool bDebug = false;
	bool bPaused = false;

	// Music (clock, triggers, sound).
	void InitMusic(FOnQuartzCommandEventBP BeatEvent);
	void PlayMusic(FOnQuartzCommandEventBP PlayEvent);
	void StopMusic();
	void TogglePause();
	void SubscribeToBeat(FOnQuartzMetronomeEventBP Event);
	void CreateMusicTrigger(FMusicTriggerEventBP EventBP, int32 Bar, int32 Beat, bool bTriggerOnce);
	void CreateMusicTrigger(FSimpleDelegate Callback, int32 Bar, int32 Beat, bool bTriggerOnce);
	void GetMusicTime(int32& Bar, int32& Beat, float& Fraction, int32& min, int32& sec);

	// Game-instance services.
	void Init() override;
	void TriggerLevelSequence(ULevelSequence* InLevelSequence, bool bPauseEnd, bool bLooping);
	void StopInternalSequence();
	ULevelSequencePlayer* GetSequencePlayer();
	void ShowLoadingScreen();
	void RemoveLoadingScreen();
	void CompileAllShaders();
	static bool RunningEditor();

	// Read by tests and the debug clock.
	const TArray<FMusicTriggerEvent>& GetMusicTriggers() const { return MusicTriggerEvents; }
	UQuartzClockHandle* GetClockHandle() const { return QuartzClockHandle; }
	UAudioComponent* GetMusicComponent() const { return AudioComponent; }

private:
	void InternalMusicTriggerEvent(FName ClockName, EQuartzCommandQuantization QuantizationType, int32 NumBars, int32 Beat, float BeatFraction);

	AdemoDebugActor* debugActor = nullptr;
	UQuartzClockHandle* QuartzClockHandle = nullptr;
	UAudioComponent* AudioComponent = nullptr;
	ULevelSequencePlayer* LevelSequencePlayer = nullptr;
	TArray<FMusicTriggerEvent> MusicTriggerEvents;
	FOnQuartzMetronomeEventBP BeatCounterInternal;
	FQuartzQuantizationBoundary MusicQuantizationBoundary;
	// Bumped each time Init empties the triggers, so that a beat's dispatch
	// never visits triggers added after the list it started with was dropped.
	uint32 TriggerListGeneration = 0;
};

// The running framework game instance: the owning game instance of the game
// viewport's world, else of the last PIE, GamePreview, Editor or Game world
// context (in that order of preference); none when it is of another class.
QUILVANE_API UquilvaneGameInstance* GetDemoGameInstance();
