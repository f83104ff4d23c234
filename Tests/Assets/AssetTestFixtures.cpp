/*
 * Provides the reflected types and the surroundings of the asset tests. SetUp mounts two content
 * roots on a temporary tree, hooks in the loader and starts recording engine trace events;
 * TearDown stops the recording and clears the packages, mounts and registry again. The types
 * record what loading did to them, run an object finder during construction, or offer rows,
 * functions and events to data tables and scripts. Two globals link tests and types: PostLoad
 * fills one, and the finder holder reads the other.
 */
#include "AssetTestFixtures.h"
#include "ContentPackages.h"
#include "AssetRegistry/IAssetRegistry.h"
#include "Engine/AssetLoader.h"
#include "EngineTrace.h"
#include "Misc/CoreDelegates.h"
#include "Misc/PackageName.h"
#include "UObject/ConstructorHelpers.h"
#include "UObject/Package.h"
#include <chrono>
#include <thread>

std::vector<std::string> GPostLoadOrder;
// NewObject passes no arguments to the constructor, so the finder's path travels through here.
// Only the pointer is kept: the text must live until the holder is built.
const char* GFinderPath = "";

IMPLEMENT_UENUM(EAssetTestKind, "/Script/AssetTests", "None", "Play", "Loop", "Stop")
IMPLEMENT_DYNAMIC_DELEGATE(FAssetTestValueSignal, "/Script/AssetTests", "Value")

IMPLEMENT_UCLASS(UAssetTestThing, "/Script/AssetTests", CLASS_None, nullptr)
{
	BF_PROPERTY(bFlag, CPF_Edit);
	BF_PROPERTY(Count, CPF_Edit);
	BF_PROPERTY(Ratio, CPF_Edit);
	BF_PROPERTY(Label, CPF_Edit);
	BF_PROPERTY(Kind, CPF_Edit);
	BF_PROPERTY(Ref, CPF_Edit);
	BF_PROPERTY(Soft, CPF_Edit);
	BF_PROPERTY(Numbers, CPF_Edit);
}

void UAssetTestThing::PostLoad()
{
	Super::PostLoad();
	++PostLoads;
	GPostLoadOrder.push_back(*GetName());
	// Sub-objects share their package and so get the same file: /Game/Props/P_Lamp becomes
	// Content/Props/P_Lamp.json under the temporary folder.
	if (UPackage* P = GetPackage()) DescriptorFile = FPackageName::LongPackageNameToFilename(P->GetName(), ".json");
}

IMPLEMENT_UCLASS(UAssetFinderHolder, "/Script/AssetTests", CLASS_None, nullptr)
{
	BF_PROPERTY(Found, CPF_None);
}

UAssetFinderHolder::UAssetFinderHolder()
{
	// The class default object runs this constructor too, at a time no test controls, so it must
	// not start a search.
	if (HasAnyFlags(RF_ClassDefaultObject)) return;
	ConstructorHelpers::FObjectFinder<UAssetTestThing> Finder(GFinderPath);
	Found = Finder.Object;
	bSucceeded = Finder.Succeeded();
}

IMPLEMENT_USTRUCT(FAssetTestRow, "/Script/AssetTests")
{
	BF_PROPERTY(Bar, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Beat, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Kind, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(AssetPath, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(ReferenceRow, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Note, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_USTRUCT(FAssetOtherRow, "/Script/AssetTests")
{
	BF_PROPERTY(Value, CPF_Edit);
}

IMPLEMENT_UCLASS(UScriptSignal, "/Script/AssetTests", CLASS_None, nullptr)
{
	BF_PROPERTY(OnValue, CPF_BlueprintAssignable);
	BF_PROPERTY(Start, CPF_Edit);
	BF_FUNCTION(Create, FUNC_BlueprintCallable | FUNC_Final, "Start");
	BF_FUNCTION(Fire, FUNC_BlueprintCallable | FUNC_Final, "V");
}

UScriptSignal* UScriptSignal::Create(float InStart)
{
	UScriptSignal* S = NewObject<UScriptSignal>();
	S->Start = InStart;
	return S;
}

IMPLEMENT_UCLASS(UScriptHost, "/Script/AssetTests", CLASS_Transient, nullptr)
{
	BF_PROPERTY(Speed, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Hits, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(LastWord, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Partner, CPF_Edit | CPF_BlueprintVisible);
	BF_FUNCTION(Hit, FUNC_BlueprintCallable | FUNC_Final, "Times");
	BF_FUNCTION(Echo, FUNC_BlueprintCallable | FUNC_Final, "Word");
	BF_FUNCTION(Twice, FUNC_BlueprintCallable | FUNC_BlueprintPure, "X");
	BF_FUNCTION(WhoCalls, FUNC_BlueprintCallable | FUNC_Final, "WorldContextObject");
	BF_EVENT(ReceiveBeginPlay, FUNC_Public);
	BF_EVENT_PARAMS(ReceiveTick, FUNC_Public, (float), "DeltaSeconds");
}

void FAssetTestBase::SetUp()
{
	// Clears mounts left by other code, so that both roots resolve only into this test's folder.
	FPackageName::UnRegisterAllMountPoints();
	FPackageName::RegisterMountPoint("/Game/", Temp / "Content");
	FPackageName::RegisterMountPoint("/quilvane/", Temp / "Plugins/quilvane/Content");
	FAssetLoader::RegisterHooks();
	IAssetRegistry::Get().Reset();
	TraceHandle = FEngineTrace::AddListener([this](const nlohmann::json& J) { Trace.push_back(J); });
	GPostLoadOrder.clear();
}

void FAssetTestBase::TearDown()
{
	// The listener captures this fixture, so it has to go before the fixture is destroyed.
	FEngineTrace::RemoveListener(TraceHandle);
	// Tests reuse paths such as /Game/Input/IA_Esc; a package left in memory would be found by the
	// next test in place of its own file.
	UnloadContentPackages({"/Game/", "/quilvane/"});
	FPackageName::UnRegisterAllMountPoints();
	IAssetRegistry::Get().Reset();
}

std::string FAssetTestBase::WriteContent(const std::string& Relative, const std::string& Text) const
{
	return Temp.Write("Content/" + Relative, Text);
}

// Checks before each frame and once more after the last, so MaxFrames of 0 still gives one check.
// The sleep leaves time for work on other threads: 100 frames wait at least 50 ms before the
// result is false.
bool FAssetTestBase::TickUntil(const std::function<bool()>& Done, int32 MaxFrames)
{
	for (int32 I = 0; I < MaxFrames; ++I)
	{
		if (Done()) return true;
		FCoreDelegates::OnEndFrame().Broadcast();
		std::this_thread::sleep_for(std::chrono::microseconds(500));
	}
	return Done();
}

// An event without an ok value defaults to the opposite of bOk and so is never counted, whichever
// outcome is asked for. The event key is read without a default, so each record must have one.
int32 FAssetTestBase::CountTrace(const char* Event, const std::string& Path, bool bOk) const
{
	int32 N = 0;
	for (const nlohmann::json& J : Trace)
		if (J["event"] == Event && J.value("path", "") == Path && J.value("ok", !bOk) == bOk) ++N;
	return N;
}
