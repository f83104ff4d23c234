#pragma once
#include "AudioDeviceManager.h"
#include "AudioTestSupport.h"
#include "Components/AudioComponent.h"
#include "Engine/World.h"
#include "LogCapture.h"
#include "Quartz/QuartzSubsystem.h"
#include "Sound/SoundWave.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

// Frames run by FAudioObjectTest::Frame so far.
extern int64 GAudioTestFrame;

// Receives the clock's events by function name, as content and the game instance do.
class UAudioTestListener : public UObject
{
	DECLARE_UCLASS(UAudioTestListener, UObject)
public:
	struct FBeat
	{
		FName Clock;
		EQuartzCommandQuantization Quantization;
		int32 Bars;
		int32 Beat;
		float Fraction;
		int64 Frame;
		std::thread::id Thread;
	};
	struct FCommand
	{
		EQuartzCommandDelegateSubType Type;
		FName Name;
		int64 Frame;
	};
	std::vector<FBeat> Beats;
	std::vector<FCommand> Commands;

	void OnBeat(FName ClockName, EQuartzCommandQuantization QuantizationType, int32 NumBars, int32 Beat, float BeatFraction);
	void OnCommand(EQuartzCommandDelegateSubType EventType, FName Name);

	FOnQuartzMetronomeEventBP BeatDelegate();
	FOnQuartzCommandEventBP CommandDelegate();
};

// The main audio device is a capturing null device at 48 kHz and 60 fps
// (800 samples a frame), with a game world and its Quartz subsystem.
class FAudioObjectTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	// One frame as the loop runs it: the frame's start hooks (events of the
	// audio rendered so far), then its end hooks (the audio renders the frame).
	void Frame();
	void Frames(int32 Count);
	// A mono float WAV of Seconds ramp frames (frame i holds (i + 1) * 1e-6), as a sound wave.
	USoundWave* MakeRampWave(double Seconds, const char* Name = "ramp.wav");
	UQuartzClockHandle* MakeClock(FName Name, float BeatsPerMinute, bool bIgnoreLevelChange = false);
	std::vector<nlohmann::json> TraceNamed(const std::string& Event) const;

	AudioTest::FTempDir Dir;
	AudioTest::FCaptureAudioDevice* Device = nullptr;
	UWorld* World = nullptr;
	UQuartzSubsystem* Quartz = nullptr;
	UAudioTestListener* Listener = nullptr;
	UQuartzClockHandle* Out = nullptr; // the handle out-parameter
	std::vector<nlohmann::json> Trace;
	int32 TraceHandle = 0;
	FLogCapture Log;
};
