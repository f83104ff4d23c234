#pragma once
#include "UObject/Reflection.h"
#include "UObject/TableRowBase.h"
#include "LogCapture.h"
#include "TestTempDir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <functional>
#include <string>
#include <vector>

enum class EAssetTestKind : uint8 { None, Play, Loop, Stop };
DECLARE_UENUM(EAssetTestKind)

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FAssetTestValueSignal, float, Value);

// An asset class with one property of each kind the descriptors set.
class UAssetTestThing : public UObject
{
	DECLARE_UCLASS(UAssetTestThing, UObject)
public:
	bool bFlag = true;
	int32 Count = 0;
	float Ratio = 0.0f;
	FString Label;
	EAssetTestKind Kind = EAssetTestKind::None;
	UObject* Ref = nullptr;
	FSoftObjectPath Soft;
	TArray<int32> Numbers;

	// Set by PostLoad: how often it ran, and the folder of the descriptor.
	int32 PostLoads = 0;
	FString DescriptorFile;
	void PostLoad() override;
};

// Records the order of PostLoad calls across objects.
extern std::vector<std::string> GPostLoadOrder;

// Finds an asset in its constructor, as the game instance finds its input assets.
class UAssetFinderHolder : public UObject
{
	DECLARE_UCLASS(UAssetFinderHolder, UObject)
public:
	UAssetFinderHolder();
	UAssetTestThing* Found = nullptr;
	bool bSucceeded = false;
};
extern const char* GFinderPath;

struct FAssetTestRow : public FTableRowBase
{
	DECLARE_USTRUCT(FAssetTestRow, FTableRowBase)
	int32 Bar = 0;
	int32 Beat = 1;
	EAssetTestKind Kind = EAssetTestKind::None;
	FSoftObjectPath AssetPath;
	FName ReferenceRow;
	FString Note;
};

struct FAssetOtherRow : public FTableRowBase
{
	DECLARE_USTRUCT(FAssetOtherRow, FTableRowBase)
	int32 Value = 0;
};

// A native object that content binds to: a static factory, a multicast
// delegate with a float, and a call that broadcasts it.
class UScriptSignal : public UObject
{
	DECLARE_UCLASS(UScriptSignal, UObject)
public:
	FAssetTestValueSignal OnValue;
	float Start = 0.0f;
	static UScriptSignal* Create(float InStart);
	void Fire(float V) { OnValue.Broadcast(V); }
};

// The native parent of the content classes in these tests.
class UScriptHost : public UObject
{
	DECLARE_UCLASS(UScriptHost, UObject)
public:
	float Speed = 1.0f;
	int32 Hits = 0;
	FString LastWord;
	UObject* Partner = nullptr;
	void Hit(int32 Times) { Hits += Times; }
	FString Echo(const FString& Word) { LastWord = Word; return Word + "!"; }
	static int32 Twice(int32 X) { return 2 * X; }
	UObject* WhoCalls(UObject* WorldContextObject) { return WorldContextObject; }
};

// Mount points for one test's own folder, the loading hooks and a trace log.
class FAssetTestBase : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;
	// Writes <Content>/<Relative> and returns its path.
	std::string WriteContent(const std::string& Relative, const std::string& Text) const;
	std::string ContentDir() const { return Temp / "Content"; }
	// Broadcasts the end of a frame until Done holds (sleeping a little per frame); false on time-out.
	bool TickUntil(const std::function<bool()>& Done, int32 MaxFrames = 5000);
	int32 CountTrace(const char* Event, const std::string& Path, bool bOk) const;

	FTestTempDir Temp;
	FLogCapture Log;
	std::vector<nlohmann::json> Trace;
	int32 TraceHandle = 0;
};
