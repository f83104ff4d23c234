#pragma once
#include "Blueprint/UserWidget.h"
#include "EngineTestHarness.h"
#include "LogCapture.h"
#include "Sound/QuartzQuantizationUtilities.h"
#include "TestTempDir.h"
#include "quilvaneGameInstance.h"
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// What the fixture's content events and the tests' callbacks did, in order.
extern std::vector<std::string> GGameInstanceTestLog;

// Called from the content class's events (static Note) and bound to the
// clock's command events (OnCommand).
UCLASS()
class UGameInstanceTestProbe : public UObject
{
	DECLARE_UCLASS(UGameInstanceTestProbe, UObject)
public:
	UGameInstanceTestProbe() = default;
	static void Note(FString What);
	void OnCommand(EQuartzCommandDelegateSubType EventType, FName Name);
	std::vector<EQuartzCommandDelegateSubType> Commands;
};

// A concrete user widget for the loading screen.
UCLASS()
class UGameInstanceTestWidget : public UUserWidget
{
	DECLARE_UCLASS(UGameInstanceTestWidget, UUserWidget)
public:
	UGameInstanceTestWidget() = default;
};

// A running engine on a temp project: fixed step at 60 fps, the null audio
// device (48 kHz, 800 samples a frame), the framework plug-in's content, the
// map /Game/Maps/L_A, a 30 s silent WAV as /Game/Audio/Music, and the content
// game-instance class /Game/BP/BP_DemoGI (derived from the framework's) whose
// events note what ran in GGameInstanceTestLog.
class FGameInstanceTest : public ::testing::Test
{
protected:
	struct FBootOptions
	{
		// Else the engine's own game-instance class.
		bool bFrameworkGameInstance = true;
		bool bViewport = true;
		bool bOpenMap = true;
		const char* Map = "/Game/Maps/L_A";
	};

	void SetUp() override;
	void TearDown() override;

	// Boots the engine; a running one is shut down first.
	void Boot(const FBootOptions& Options);
	void Boot() { Boot(FBootOptions{}); }
	void ShutDown();
	void Frames(int32 Count);
	// Runs frames until Done holds; false when MaxFrames ran out.
	bool FramesUntil(const std::function<bool()>& Done, int32 MaxFrames);

	std::string WriteContent(const std::string& Relative, const std::string& Text) const;
	std::vector<nlohmann::json> TraceNamed(const std::string& Event) const;
	static int64 AudioSample();
	static int32 SampleRate();
	// Binds EventFunction of the game instance's trigger at Index to Function of the game instance.
	void SetTriggerScriptEvent(int32 Index, const char* Function);

	FTestTempDir Temp;
	FLogCapture Log;
	std::unique_ptr<FEngineTestHarness> Harness;
	UquilvaneGameInstance* GI = nullptr;
	UGameInstanceTestProbe* Probe = nullptr;
	std::vector<nlohmann::json> Trace;
	int32 TraceHandle = 0;
};
