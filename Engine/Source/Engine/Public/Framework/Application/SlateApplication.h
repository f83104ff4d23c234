#pragma once
#include "CoreMinimal.h"
#include "Types/SlateEnums.h"

// The application's focus keeper: which surface has the keyboard focus of
// the users. The game viewport is the only surface the layer shows.
class ENGINE_API FSlateApplication
{
public:
	static FSlateApplication& Get();
	static bool IsInitialized() { return true; }

	void SetAllUserFocusToGameViewport(EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	void ClearAllUserFocus(EFocusCause ReasonFocusIsChanging = EFocusCause::Cleared);
	bool IsGameViewportFocused() const { return bGameViewportFocused; }
	EFocusCause GetLastFocusCause() const { return LastFocusCause; }
	int32 GetFocusChangeCount() const { return FocusChangeCount; }
	// Back to the start-up state (no focus).
	void Reset();

private:
	bool bGameViewportFocused = false;
	EFocusCause LastFocusCause = EFocusCause::Cleared;
	int32 FocusChangeCount = 0;
};
