#pragma once
#include "Blueprint/UserWidget.h"
#include "EngineTestHarness.h"
#include "LogCapture.h"
#include "TestTempDir.h"
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class UGameInstance;
class UGameViewportClient;

// A user widget with values for bindings and counters that content events
// call, so that a test sees when "Construct" and "Destruct" ran.
UCLASS()
class UTestHudWidget : public UUserWidget
{
	DECLARE_UCLASS(UTestHudWidget, UUserWidget)
public:
	UTestHudWidget() = default;
	float LoadProgress = 0.0f;
	FString Title;
	int32 Constructs = 0;
	int32 Destructs = 0;
	void NoteConstruct() { ++Constructs; }
	void NoteDestruct() { ++Destructs; }
	// How often the engine asked for the native destruction step.
	int32 NativeDestructCalls = 0;

protected:
	void NativeDestruct() override;
};

// Skips the base destruction step while bKeepAlive is on, as a loading
// screen that should survive a level change does.
UCLASS()
class UTestKeepAliveWidget : public UTestHudWidget
{
	DECLARE_UCLASS(UTestKeepAliveWidget, UTestHudWidget)
public:
	UTestKeepAliveWidget() = default;
	bool bKeepAlive = true;

protected:
	void NativeDestruct() override;
};

UCLASS(Abstract)
class UTestAbstractWidget : public UUserWidget
{
	DECLARE_UCLASS(UTestAbstractWidget, UUserWidget)
public:
	UTestAbstractWidget() = default;
};

// A running engine (fixed step, off-screen viewport) on a temp project whose
// /Game content is written by the test: maps L_A (default) and L_B.
class FUITest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	std::string WriteContent(const std::string& Relative, const std::string& Text) const;
	// Loads the content class /Game/UI/<Name>.<Name>_C from the descriptor Json.
	UClass* MakeContentWidgetClass(const std::string& Name, const std::string& Json) const;
	std::vector<nlohmann::json> TraceNamed(const std::string& Event) const;

	FTestTempDir Temp;
	FLogCapture Log;
	std::unique_ptr<FEngineTestHarness> Harness;
	UGameInstance* GameInstance = nullptr;
	UGameViewportClient* Viewport = nullptr;
	std::vector<nlohmann::json> Trace;
	int32 TraceHandle = 0;
};
