#include "InputKeyState.h"
#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogInputKeys, Log, All);

FInputKeyState& FInputKeyState::Get()
{
	static FInputKeyState S;
	return S;
}

void FInputKeyState::QueueKeyEvent(const FKey& Key, bool bPressed) { Queued.push_back({Key, bPressed, 0.0}); }

void FInputKeyState::ScheduleTap(const FKey& Key, double GameTime)
{
	FEvent E{Key, true, GameTime};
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
	std::deque<FEvent> Deferred;
	auto Apply = [&](const FEvent& E) {
		if (E.bPressed)
		{
			if (Down.Contains(E.Key)) return;
			Down.Add(E.Key);
			JustPressed.Add(E.Key);
			JustPressedOrder.Add(E.Key);
		}
		else
		{
			// A release of a key pressed in this frame waits for the next one.
			if (JustPressed.Contains(E.Key)) { Deferred.push_back(E); return; }
			if (Down.Remove(E.Key)) JustReleased.Add(E.Key);
		}
	};
	while (!Scheduled.empty() && Scheduled.front().Time <= GameTime)
	{
		FEvent Press = Scheduled.front();
		Scheduled.pop_front();
		Apply(Press);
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
