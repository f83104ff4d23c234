/*
 * Drives FInputKeyState by hand through taps scheduled as text, queued key events and queued SDL
 * events. The tests queue first and then call BeginFrame with a game time; the checks after that
 * call see the presses and releases of that frame. One test instead covers key names and the text
 * a mapping context exports.
 */
#include <gtest/gtest.h>
#include "InputKeyState.h"
#include "InputMappingContext.h"
#include "LogCapture.h"
#include <SDL_keycode.h>

TEST(InputKeyState, InjectedTapsPressOnTheirFrameAndReleaseOnTheNext)
{
	FInputKeyState S;
	// Two of the five entries are accepted, one of them with a space after the comma. Bogus names
	// no key, x is no number and -1 lies before time zero.
	EXPECT_EQ(S.ScheduleFromText("Escape@0.05, SpaceBar@0.05,Bogus@1,Escape@x,A@-1"), 2);
	const double Dt = 1.0 / 60.0;
	S.BeginFrame(0 * Dt);
	S.BeginFrame(1 * Dt);
	S.BeginFrame(2 * Dt);
	EXPECT_FALSE(S.IsKeyDown(EKeys::Escape));
	S.BeginFrame(3 * Dt); // 0.05 s falls in the fourth frame (game time 0.05)
	EXPECT_TRUE(S.WasKeyJustPressed(EKeys::Escape));
	EXPECT_TRUE(S.WasKeyJustPressed(EKeys::SpaceBar));
	EXPECT_EQ(S.GetJustPressed(), (TArray<FKey>{EKeys::Escape, EKeys::SpaceBar}));
	S.BeginFrame(4 * Dt);
	// A scheduled tap lasts one frame: its release comes at 4/60 s and leaves nothing queued.
	EXPECT_FALSE(S.IsKeyDown(EKeys::Escape));
	EXPECT_TRUE(S.WasKeyJustReleased(EKeys::Escape));
	EXPECT_FALSE(S.HasPendingEvents());
}

TEST(InputKeyState, WindowEventsHoldUntilReleasedAndATapInOneFrameIsKept)
{
	FInputKeyState S;
	S.QueueKeyEvent(EKeys::Escape, true);
	S.BeginFrame(0);
	EXPECT_TRUE(S.WasKeyJustPressed(EKeys::Escape));
	S.BeginFrame(0.1);
	EXPECT_TRUE(S.IsKeyDown(EKeys::Escape));
	EXPECT_FALSE(S.WasKeyJustPressed(EKeys::Escape));
	S.QueueKeyEvent(EKeys::Escape, false);
	// Press and release of A arrive within one frame. The press is reported at 0.2 and the release
	// put off to 0.3, or the tap would be lost.
	S.QueueKeyEvent(FKey("A"), true);
	S.QueueKeyEvent(FKey("A"), false);
	S.BeginFrame(0.2);
	EXPECT_TRUE(S.WasKeyJustReleased(EKeys::Escape));
	EXPECT_TRUE(S.WasKeyJustPressed(FKey("A")));
	S.BeginFrame(0.3);
	EXPECT_TRUE(S.WasKeyJustReleased(FKey("A")));
}

TEST(InputAssets, MappingContextAndKeysByName)
{
	EXPECT_TRUE(EKeys::Escape.IsValid());
	// Names match without regard to case, but a shortened name is no key.
	EXPECT_TRUE(FKey("escape").IsValid());
	EXPECT_FALSE(FKey("Escap").IsValid());
	EXPECT_FALSE(EKeys::Invalid.IsValid());
	UInputAction* Action = NewObject<UInputAction>();
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	Context->MapKey(Action, EKeys::Escape);
	FProperty* P = Context->GetClass()->FindPropertyByName("Mappings");
	FString Text = P->ExportTextString(P->ContainerPtrToValuePtr(static_cast<void*>(Context)));
	EXPECT_TRUE(Text.Contains("Key=(KeyName=Escape)")) << *Text;
}

TEST(InputKeyState, SDLKeycodesTranslateAndRepeatsAreDropped)
{
	EXPECT_EQ(FInputKeyState::KeyFromSDLKeycode(SDLK_ESCAPE), EKeys::Escape);
	EXPECT_EQ(FInputKeyState::KeyFromSDLKeycode(SDLK_SPACE), EKeys::SpaceBar);
	EXPECT_EQ(FInputKeyState::KeyFromSDLKeycode(SDLK_q), FKey("Q"));
	EXPECT_EQ(FInputKeyState::KeyFromSDLKeycode(SDLK_7), FKey("Seven"));
	EXPECT_FALSE(FInputKeyState::KeyFromSDLKeycode(SDLK_F12).IsValid());

	FInputKeyState S;
	S.QueueSDLKeyEvent(SDLK_ESCAPE, true, false);
	// F12 has no FKey here, so its press is dropped and Escape stays the sole entry.
	S.QueueSDLKeyEvent(SDLK_F12, true, false);
	S.BeginFrame(0);
	EXPECT_EQ(S.GetJustPressed(), (TArray<FKey>{EKeys::Escape}));
	// A repeat while held is no new press, and its release is still seen.
	S.QueueSDLKeyEvent(SDLK_ESCAPE, true, true);
	S.QueueSDLKeyEvent(SDLK_ESCAPE, false, false);
	S.BeginFrame(0.1);
	EXPECT_TRUE(S.WasKeyJustReleased(EKeys::Escape));
	EXPECT_TRUE(S.GetJustPressed().IsEmpty());
}
