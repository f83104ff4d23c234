#pragma once
#include "CoreMinimal.h"
#include <functional>
#include <nlohmann/json.hpp>

// The engine trace: with -trace=FILE, one JSON object per line for each engine
// event: {"frame":N,"time":game seconds,"audio":sample position,"event":NAME,...}.
class FEngineTrace
{
public:
	static bool Open(const FString& Path);
	static void Close();
	static bool IsEnabled();
	// Writes one event; Fields are added after the common ones.
	static void Event(const char* Name, nlohmann::json Fields = nlohmann::json::object());
	// Frame number and game time of the current frame, set by the frame loop.
	static void SetFrame(uint64 Frame, double GameTime);
	// The audio device's sample position, asked for every line.
	static void SetAudioPositionProvider(std::function<int64()> Provider);
	// Tests can watch events without a file.
	static int32 AddListener(std::function<void(const nlohmann::json&)> Listener);
	static void RemoveListener(int32 Handle);
};
