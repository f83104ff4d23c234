/*
 * Holds which keys are down and which changed in the current frame. Key events from SDL wait in a
 * queue and timed taps in a list sorted by game time; nothing changes until BeginFrame applies
 * both. A press and its release never land in the same frame, so code that looks once per frame
 * sees even a very short tap.
 */
#include "InputKeyState.h"
#include <SDL_keycode.h>
#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogInputKeys, Log, All);

FInputKeyState& FInputKeyState::Get()
{
	static FInputKeyState S;
	return S;
}

void FInputKeyState::QueueKeyEvent(const FKey& Key, bool bPressed) { Queued.push_back({Key, bPressed, 0.0}); }

FKey FInputKeyState::KeyFromSDLKeycode(int32 SDLKeycode)
{
	static const TMap<int32, FKey> Table = [] {
		TMap<int32, FKey> T;
		T.Add(SDLK_ESCAPE, EKeys::Escape);
		T.Add(SDLK_SPACE, EKeys::SpaceBar);
		T.Add(SDLK_RETURN, EKeys::Enter);
		T.Add(SDLK_KP_ENTER, EKeys::Enter);
		T.Add(SDLK_TAB, EKeys::Tab);
		T.Add(SDLK_BACKSPACE, EKeys::BackSpace);
		T.Add(SDLK_LEFT, EKeys::Left);
		T.Add(SDLK_RIGHT, EKeys::Right);
		T.Add(SDLK_UP, EKeys::Up);
		T.Add(SDLK_DOWN, EKeys::Down);
		T.Add(SDLK_LSHIFT, EKeys::LeftShift);
		T.Add(SDLK_LCTRL, EKeys::LeftControl);
		T.Add(SDLK_LALT, EKeys::LeftAlt);
		T.Add(SDLK_F1, EKeys::F1);
		for (int32 C = 0; C < 26; ++C)
		{
			const char Letter = char('A' + C);
			// SDL letter and digit keycodes follow their ASCII order, so an offset from the first
			// one is enough. The view gives a length of one because Letter has no terminator.
			T.Add(SDLK_a + C, FKey(FName(std::string_view(&Letter, 1))));
		}
		const char* const Digits[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
		for (int32 D = 0; D < 10; ++D) T.Add(SDLK_0 + D, FKey(Digits[D]));
		return T;
	}();
	const FKey* Found = Table.Find(SDLKeycode);
	return Found ? *Found : EKeys::Invalid;
}

void FInputKeyState::QueueSDLKeyEvent(int32 SDLKeycode, bool bPressed, bool bRepeat)
{
	// Auto-repeat is dropped; a held key stays down until its release arrives.
	if (bRepeat) return;
	const FKey Key = KeyFromSDLKeycode(SDLKeycode);
	if (Key.IsValid()) QueueKeyEvent(Key, bPressed);
}

void FInputKeyState::ScheduleTap(const FKey& Key, double GameTime)
{
	FEvent E{Key, true, GameTime};
	// Inserting after entries of equal time keeps taps for the same moment in the order they were
	// scheduled.
	auto It = std::upper_bound(Scheduled.begin(), Scheduled.end(), E, [](const FEvent& A, const FEvent& B) { return A.Time < B.Time; });
	Scheduled.insert(It, E);
}

int32 FInputKeyState::ScheduleFromText(const FString& Text)
{
	TArray<FString> Entries;
	Text.TrimQuotes().ParseIntoArray(Entries, ",", true);
	int32 Count = 0;
	for (const FString& Entry : Entries)
	{
		FString Name, When;
		double Seconds = 0;
		if (!Entry.TrimStartAndEnd().Split("@", &Name, &When) || !LexString::TryParseDouble(When, Seconds) || Seconds < 0)
		{
			UE_LOG(LogInputKeys, Warning, "Input entry '%s' is not Key@seconds; skipped", *Entry);
			continue;
		}
		FKey Key{FName(Name.TrimStartAndEnd())};
		if (!Key.IsValid())
		{
			UE_LOG(LogInputKeys, Warning, "Input entry '%s' names no known key; skipped", *Entry);
			continue;
		}
		ScheduleTap(Key, Seconds);
		++Count;
	}
	return Count;
}

void FInputKeyState::BeginFrame(double GameTime)
{
	JustPressed.Reset();
	JustReleased.Reset();
	JustPressedOrder.Reset();
	// Releases put off to the next frame are kept apart from Queued, since adding them there at
	// once would keep the loop below from ending.
	std::deque<FEvent> Deferred;
	auto Apply = [&](const FEvent& E) {
		if (E.bPressed)
		{
			// A press of a key already down is no new press.
			if (Down.Contains(E.Key)) return;
			Down.Add(E.Key);
			JustPressed.Add(E.Key);
			JustPressedOrder.Add(E.Key);
		}
		else
		{
			// A release of a key pressed in this frame waits for the next one.
			if (JustPressed.Contains(E.Key)) { Deferred.push_back(E); return; }
			// A release counts only if the key was down.
			if (Down.Remove(E.Key)) JustReleased.Add(E.Key);
		}
	};
	constexpr double DueTolerance = 1e-9;
	// The list is sorted, so looking at the front is enough. After a long frame all overdue taps
	// are applied together.
	while (!Scheduled.empty() && Scheduled.front().Time <= GameTime + DueTolerance)
	{
		FEvent Press = Scheduled.front();
		Scheduled.pop_front();
		Apply(Press);
		// A tap due at 1.5 is pressed in the first frame whose time reaches 1.5, and its release
		// is applied from the queue in the next.
		Deferred.push_back({Press.Key, false, 0.0}); // the tap's release
	}
	while (!Queued.empty())
	{
		Apply(Queued.front());
		Queued.pop_front();
	}
	for (FEvent& E : Deferred) Queued.push_back(E);
}

void FInputKeyState::Reset()
{
	Queued.clear();
	Scheduled.clear();
	Down.Reset();
	JustPressed.Reset();
	JustReleased.Reset();
	JustPressedOrder.Reset();
}
