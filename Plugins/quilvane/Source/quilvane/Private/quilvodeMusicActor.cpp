/*
 * Starts the demo music when the actor begins play, calling InitMusic before PlayMusic because the
 * latter needs the clock and sound made by the former.
 */
#include "quilvodeMusicActor.h"
#include "Sound/SoundBase.h"
#include "quilvaneGameInstance.h"

IMPLEMENT_UCLASS(AquilvodeMusicActor, "/Script/quilvane", CLASS_None, nullptr)
{
	BF_FUNCTION(SetMusic, FUNC_Final | FUNC_Public | FUNC_BlueprintCallable, "MusicAsset");
}

AquilvodeMusicActor::AquilvodeMusicActor() { PrimaryActorTick.bCanEverTick = true; }

AquilvodeMusicActor::~AquilvodeMusicActor() = default;

void AquilvodeMusicActor::BeginPlay()
{
	Super::BeginPlay();
	UquilvaneGameInstance* GI = GetDemoGameInstance();
	if (!IsValid(GI)) return;
	GI->InitMusic(FOnQuartzCommandEventBP());
	GI->PlayMusic(FOnQuartzCommandEventBP());
}

void AquilvodeMusicActor::SetMusic(TSoftObjectPtr<USoundBase> MusicAsset)
{
	// InitMusic reads DemoMusic, so music already initialised keeps its old sound.
	if (UquilvaneGameInstance* GI = GetDemoGameInstance(); IsValid(GI)) GI->DemoMusic = MusicAsset;
}
