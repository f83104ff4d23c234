#pragma once
#include "InputCoreTypes.h"
#include <deque>

// The keys of the game, frame by frame: key events from the window and events
// injected for headless runs and tests ("-input=Escape@3.5,SpaceBar@4" presses
// a key at a game time and releases it one frame later). A press and its
// release never fall in one frame, so a tap is always seen.
class FInputKeyState
{
public:
	static FInputKeyState& Get();

	// From the window, in arrival order.
	void QueueKeyEvent(const FKey& Key, bool bPressed);
	// A window's SDL key event (SDL_Keycode); repeats and keys the layer does not know are dropped.
	void QueueSDLKeyEvent(int32 SDLKeycode, bool bPressed, bool bRepeat);
	// The key of an SDL keycode, or EKeys::Invalid.
	static FKey KeyFromSDLKeycode(int32 SDLKeycode);
	// A tap at a game time.
	void ScheduleTap(const FKey& Key, double GameTime);
	// "Key@seconds,Key@seconds"; a bad entry is logged and skipped. Returns the taps scheduled.
	int32 ScheduleFromText(const FString& Text);

	// Game thread, at the start of every frame. A tap is due in the first frame
	// whose game time reaches it (within a nanosecond, so that fixed steps
	// summing to the tap's time are not a frame late).
	void BeginFrame(double GameTime);

	bool IsKeyDown(const FKey& Key) const { return Down.Contains(Key); }
	bool WasKeyJustPressed(const FKey& Key) const { return JustPressed.Contains(Key); }
	bool WasKeyJustReleased(const FKey& Key) const { return JustReleased.Contains(Key); }
	TArray<FKey> GetKeysDown() const { return Down.Array(); }
	const TArray<FKey>& GetJustPressed() const { return JustPressedOrder; }
	bool HasPendingEvents() const { return !Queued.empty() || !Scheduled.empty(); }
	void Reset();

private:
	struct FEvent
	{
		FKey Key;
		bool bPressed;
		double Time;
	};
	std::deque<FEvent> Queued;
	std::deque<FEvent> Scheduled; // kept in time order
	TSet<FKey> Down;
	TSet<FKey> JustPressed;
	TSet<FKey> JustReleased;
	TArray<FKey> JustPressedOrder;
};
