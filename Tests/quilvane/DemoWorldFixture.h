#pragma once
#include "EngineTestHarness.h"
#include "LogCapture.h"
#include "TestTempDir.h"
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class APlayerController;
class UquilvaneGameInstance;
class UquilvaneWorldSubsystem;
class UWorld;

// A running engine on a temp project with the framework plug-in (its input
// assets), maps L_A (default) and L_B, the enhanced input component as the
// project's input component, and the framework game instance unless told.
class FDemoWorldTest : public ::testing::Test
{
protected:
	struct FBoot
	{
		bool bFrameworkGameInstance = true;
		int32 Fps = 30;
		std::string ExtraCommandLine;
	};
	void SetUp() override { Boot(FBoot()); }
	void TearDown() override;
	void Boot(const FBoot& Options);

	UWorld* World() const;
	APlayerController* Controller() const;
	UquilvaneWorldSubsystem* Subsystem() const;
	UquilvaneGameInstance* GameInstance() const;
	// The actors of the world of that class (destroyed ones left out).
	int32 CountActors(UClass* Class) const;
	// Travels to the map the engine's way and runs the frame that does it.
	void Travel(const char* Map);
	std::vector<nlohmann::json> TraceNamed(const std::string& Event) const;

	FTestTempDir Project;
	FLogCapture Log;
	std::unique_ptr<FEngineTestHarness> Harness;
	std::vector<nlohmann::json> Trace;
	int32 TraceHandle = 0;
};

// A reflected object member of an object (read or written in place).
template <typename T> T*& ReflectedMember(UObject* Object, const char* Name)
{
	FProperty* P = Object->GetClass()->FindPropertyByName(FName(Name));
	check(P);
	return *static_cast<T**>(P->ContainerPtrToValuePtr(static_cast<void*>(Object)));
}
