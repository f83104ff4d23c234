/*
 * Keeps a record of whether the game viewport has the focus, what caused the last change and how
 * many changes were requested, including those that repeat the current state.
 */
#include "Framework/Application/SlateApplication.h"

FSlateApplication& FSlateApplication::Get()
{
	static FSlateApplication Application;
	return Application;
}

void FSlateApplication::SetAllUserFocusToGameViewport(EFocusCause ReasonFocusIsChanging)
{
	bGameViewportFocused = true;
	LastFocusCause = ReasonFocusIsChanging;
	++FocusChangeCount;
}

void FSlateApplication::ClearAllUserFocus(EFocusCause ReasonFocusIsChanging)
{
	bGameViewportFocused = false;
	LastFocusCause = ReasonFocusIsChanging;
	++FocusChangeCount;
}

void FSlateApplication::Reset() { *this = FSlateApplication(); }
