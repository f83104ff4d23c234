/*
 * Writes trace events as one JSON object per line to a file and hands the same object to
 * listeners. One shared state, guarded by its mutex, holds both outputs and the frame, time and
 * audio source stamped on events, so SetFrame has to run before a frame's events. With neither an
 * open file nor a listener, an event is dropped.
 */
#include "EngineTrace.h"
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogTrace, Log, All);

namespace
{
struct FTraceState
{
	std::mutex Mutex;
	std::ofstream File;
	uint64 Frame = 0;
	double Time = 0.0;
	std::function<int64()> AudioPosition;
	std::map<int32, std::function<void(const nlohmann::json&)>> Listeners;
	int32 NextHandle = 1;
};
FTraceState& State()
{
	static FTraceState S;
	return S;
}
}

bool FEngineTrace::Open(const FString& Path)
{
	FTraceState& S = State();
	std::lock_guard L(S.Mutex);
	std::error_code Ec;
	std::filesystem::path P(*Path);
	if (P.has_parent_path()) std::filesystem::create_directories(P.parent_path(), Ec);
	S.File.open(*Path, std::ios::out | std::ios::trunc);
	if (!S.File.is_open())
	{
		UE_LOG(LogTrace, Error, "Cannot open the trace file %s", *Path);
		return false;
	}
	return true;
}

void FEngineTrace::Close()
{
	FTraceState& S = State();
	std::lock_guard L(S.Mutex);
	if (S.File.is_open()) S.File.close();
}

bool FEngineTrace::IsEnabled()
{
	FTraceState& S = State();
	std::lock_guard L(S.Mutex);
	return S.File.is_open() || !S.Listeners.empty();
}

void FEngineTrace::Event(const char* Name, nlohmann::json Fields)
{
	FTraceState& S = State();
	std::unique_lock L(S.Mutex);
	if (!S.File.is_open() && S.Listeners.empty()) return;
	nlohmann::json J = nlohmann::json::object();
	J["frame"] = S.Frame;
	J["time"] = S.Time;
	// Called with the mutex held, so the provider must not call back into the trace; without one,
	// the position is 0.
	J["audio"] = S.AudioPosition ? S.AudioPosition() : 0;
	J["event"] = Name;
	// Copied last, so a field named like a stamp, such as "time", replaces it.
	for (auto& [K, V] : Fields.items()) J[K] = V;
	if (S.File.is_open()) S.File << J.dump() << '\n';
	// Listeners run from a copy after unlocking, so they may raise events or remove themselves;
	// one removed meanwhile can still get this event.
	auto Listeners = S.Listeners;
	L.unlock();
	for (auto& [H, F] : Listeners) F(J);
}

void FEngineTrace::SetFrame(uint64 Frame, double GameTime)
{
	FTraceState& S = State();
	std::lock_guard L(S.Mutex);
	S.Frame = Frame;
	S.Time = GameTime;
	if (S.File.is_open()) S.File.flush();
}

void FEngineTrace::SetAudioPositionProvider(std::function<int64()> Provider)
{
	FTraceState& S = State();
	std::lock_guard L(S.Mutex);
	S.AudioPosition = std::move(Provider);
}

int32 FEngineTrace::AddListener(std::function<void(const nlohmann::json&)> Listener)
{
	FTraceState& S = State();
	std::lock_guard L(S.Mutex);
	int32 H = S.NextHandle++;
	S.Listeners[H] = std::move(Listener);
	return H;
}

void FEngineTrace::RemoveListener(int32 Handle)
{
	FTraceState& S = State();
	std::lock_guard L(S.Mutex);
	S.Listeners.erase(Handle);
}
