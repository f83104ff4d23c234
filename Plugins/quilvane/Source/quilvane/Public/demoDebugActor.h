#pragma once
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"

// Reports every frame, as on-screen debug messages, where the show stands: the
// sequence with its camera and frame, the music position and the music time.
UCLASS(Config = Engine)
class QUILVANE_API AdemoDebugActor : public AActor
{
	DECLARE_UCLASS(AdemoDebugActor, AActor)
public:
	AdemoDebugActor();
	void Tick(float DeltaSeconds) override;
};
