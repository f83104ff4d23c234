/*
 * Puts three lines of playback state on screen each tick: the level sequence with its camera,
 * frame and play state, the musical position, and the elapsed time. Tick reads the Quartz clock
 * and the sequence player from the game instance, and a missing one does not stop the other from
 * being shown. DisplayedFrame turns the player's time into the frame number in the first line.
 */
#include "demoDebugActor.h"
#include "Camera/CameraComponent.h"
#include "Engine/Engine.h"
#include "Kismet/GameplayStatics.h"
#include "LevelSequencePlayer.h"
#include "Misc/Timecode.h"
#include "Quartz/QuartzClockHandle.h"
#include "quilvaneGameInstance.h"

IMPLEMENT_UCLASS(AdemoDebugActor, "/Script/quilvane", CLASS_None, nullptr)
{
}

AdemoDebugActor::AdemoDebugActor() { PrimaryActorTick.bCanEverTick = true; }

namespace
{
// The displayed frame: the player's frame through the timecode at its rate
// and back, in drop-frame form at 30000/1001 and 60000/1001 while
// "timecode.UseDropFormatTimecodeByDefaultWhenSupported" is on.
int32 DisplayedFrame(const FQualifiedFrameTime& T)
{
	FTimecode Tc = FTimecode::FromFrameNumber(T.Time.GetFrame(), T.Rate, FTimecode::UseDropFormatTimecode(T.Rate));
	Tc.Subframe = T.Time.GetSubFrame();
	return Tc.ToFrameNumber(T.Rate).Value;
}
}

void AdemoDebugActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// These values stay on screen when there is no game instance; with one but no usable clock,
	// all four read 0 instead.
	int32 Bar = -2, Beat = -2, Minutes = -1, Seconds = -1;
	float Fraction = 0.0f;
	FString SequenceLine;
	UquilvaneGameInstance* GI = Cast<UquilvaneGameInstance>(UGameplayStatics::GetGameInstance(this));
	if (GI)
	{
		Bar = Beat = Minutes = Seconds = 0;
		UQuartzClockHandle* Clock = GI->QuartzClockHandle;
		if (Clock && !Clock->IsGarbage())
		{
			const FQuartzTransportTimeStamp Stamp = Clock->GetCurrentTimestamp(GI);
			Bar = Stamp.Bars + GI->startMusicBar;
			Beat = Stamp.Beat;
			Fraction = Stamp.BeatFraction;
			// The fraction is dropped before the split: 125.7 seconds becomes 125, shown as 2 min,
			// 5 sec.
			const int32 S = (int32)Stamp.Seconds;
			Minutes = S / 60;
			Seconds = S % 60;
		}
		ULevelSequencePlayer* Player = GI->LevelSequencePlayer;
		if (Player && !Player->IsGarbage())
		{
			UCameraComponent* Camera = Player->GetActiveCameraComponent();
			SequenceLine = "Seq: " + Player->GetSequenceName(false) + " Cam: " + (Camera ? Camera->GetName() : FString("No cam")) +
			               " Frame: " + FString::FromInt(DisplayedFrame(Player->GetCurrentTime()));
			if (Player->IsPaused()) SequenceLine += " Pause";
			else if (Player->IsPlaying()) SequenceLine += " Play";
		}
		else
		{
			SequenceLine = "No quilvane sequence";
		}
	}
	if (!GEngine) return;
	const FColor Blue(0, 0, 255, 255);
	// A fixed key per line makes each tick replace the previous text instead of stacking a new
	// message, so the 15 seconds matter only once ticking stops.
	GEngine->AddOnScreenDebugMessage(1337, 15.0f, Blue, FString::Printf("%s", *SequenceLine), true, FVector2D(1, 1));
	GEngine->AddOnScreenDebugMessage(1338, 15.0f, Blue, FString::Printf("Bar: %d, Beat: %d, Fraction: %f", Bar, Beat, (double)Fraction), true,
	                                 FVector2D(1, 1));
	GEngine->AddOnScreenDebugMessage(1339, 15.0f, Blue, FString::Printf("Time: %d min, %d sec", Minutes, Seconds), true, FVector2D(1, 1));
}
