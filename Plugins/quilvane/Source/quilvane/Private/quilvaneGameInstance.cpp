#include "quilvaneGameInstance.h"

IMPLEMENT_USTRUCT(FMusicTriggerEvent, "/Script/quilvane")
{
	BF_PROPERTY(Bar, CPF_None);
	BF_PROPERTY(Beat, CPF_None);
	BF_PROPERTY(EventFunction, CPF_None);
	BF_PROPERTY(bTriggerOnce, CPF_None);
	BF_PROPERTY(bTriggered, CPF_None);
}

// The names under which the game instance raises its two loading-screen events.
static const FName NAME_LoadingScreenAnimationStart("LoadingScreenAnimationStart");
static const FName NAME_LoadingScreenAnimationEnd("LoadingScreenAnimationEnd");
