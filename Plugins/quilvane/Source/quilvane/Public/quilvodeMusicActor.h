#pragma once
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/SoftObjectPtr.h"

class USoundBase;

// Placed in the demo level: starts the clock and the music when play begins.
UCLASS()
class QUILVANE_API AquilvodeMusicActor : public AActor
{
	DECLARE_UCLASS(AquilvodeMusicActor, AActor)
public:
	AquilvodeMusicActor();
	~AquilvodeMusicActor() override;
	void SetMusic(TSoftObjectPtr<USoundBase> MusicAsset);

protected:
	void BeginPlay() override;
};
