/*
 * Runs content classes written as JSON descriptors through loading, instancing and event execution
 * on a native parent. A test first writes its descriptors with WriteContent, then loads the class
 * by its _C path, creates a UScriptHost of that class and fires events through Raise. Results are
 * read from the host's native fields, from other objects the steps reach, and from the captured
 * log. The descriptors have to be on disk before the class is loaded, and objects that must
 * outlive a collection are added to the root.
 */
#include "AssetTestFixtures.h"
#include "Engine/ContentClass.h"

using FContentClassTest = FAssetTestBase;

namespace
{
// Calls an event by name through reflection, as engine code would: find the function, allocate its
// parameter block, fill it, process the event and free the block. The ASSERT leaves just this
// helper, so a missing event fails the test while the caller carries on.
void Raise(UObject* Obj, const char* Event, float Param = 0.0f)
{
	UFunction* F = Obj->FindFunction(FName(Event));
	ASSERT_NE(F, nullptr) << Event;
	void* Parms = F->AllocateParms();
	// Param goes into each float parameter the function declares, whatever its name. An event
	// without one ignores the value, which is why the default of 0 suits ReceiveBeginPlay.
	for (FProperty* P : F->GetOwnProperties())
		if (CastField<FFloatProperty>(P)) *P->ContainerPtrToValuePtr<float>(Parms) = Param;
	Obj->ProcessEvent(F, Parms);
	F->DestroyParms(Parms);
}
}

TEST_F(FContentClassTest, ContentClassDerivesSetsDefaultsAndImplementsEvents)
{
	// The partner has to exist as an asset because the class refers to it by path, both in
	// Defaults and as the Target of a Set step.
	WriteContent("Props/P_Partner.json", R"({"Class": "/Script/AssetTests.AssetTestThing", "Properties": {"Count": 1}})");
	// Steps are numbered from 0 in the log. Hit(3) gives 3 hits, steps 1 and 2 fail and are
	// skipped, Twice(21) stores 42 in Doubled, and Hit takes that to reach 45. Echo itself leaves
	// "hello there" in LastWord, so the "!" seen later can come just from the Set step that copies
	// Shout.
	WriteContent("BP/BP_Host.json", R"({
  "Class": "Class",
  "Parent": "/Script/AssetTests.ScriptHost",
  "Defaults": {"Speed": 2.5, "LastWord": "two words", "Partner": "/Game/Props/P_Partner.P_Partner", "Nope": 1},
  "Events": {
    "ReceiveBeginPlay": [
      {"Call": "Hit", "Args": {"Times": 3}},
      {"Call": "NoSuchFunction"},
      {"Call": "Twice", "Target": "/Script/AssetTests.ScriptHost", "Args": {"X": "$Twenty"}, "Result": "Doubled"},
      {"Call": "Twice", "Target": "/Script/AssetTests.ScriptHost", "Args": {"X": 21}, "Result": "Doubled"},
      {"Call": "Hit", "Args": {"Times": "$Doubled"}},
      {"Call": "Echo", "Args": {"Word": "hello there"}, "Result": "Shout"},
      {"Set": "LastWord", "Value": "$Shout"},
      {"Call": "WhoCalls", "Result": "Caller"},
      {"Set": "Partner", "Value": "$Caller"},
      {"Set": "Count", "Target": "/Game/Props/P_Partner.P_Partner", "Value": 77}
    ],
    "ReceiveTick": [
      {"Set": "Speed", "Value": "$DeltaSeconds"}
    ]
  }
})");
	UClass* C = StaticLoadClass(UScriptHost::StaticClass(), nullptr, "/Game/BP/BP_Host.BP_Host_C");
	ASSERT_NE(C, nullptr);
	EXPECT_TRUE(FContentClass::IsContentClass(C));
	EXPECT_FALSE(C->IsNative());
	EXPECT_EQ(C->GetSuperClass(), UScriptHost::StaticClass());
	EXPECT_EQ(C->GetPathName(), "/Game/BP/BP_Host.BP_Host_C");
	EXPECT_TRUE(C->HasAnyClassFlags(CLASS_Transient)); // inherited
	EXPECT_EQ(PropertyText::ResolveClassPath("/Game/BP/BP_Host.BP_Host_C"), C);
	// A default that names no property costs one warning; the class still loads with its other
	// defaults applied.
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"BP_Host.json", "Defaults.Nope"}), 1);

	UScriptHost* Host = NewObject<UScriptHost>(GetTransientPackage(), C);
	ASSERT_NE(Host, nullptr);
	EXPECT_FLOAT_EQ(Host->Speed, 2.5f);
	EXPECT_EQ(Host->LastWord, "two words");
	// FindObject looks in memory and loads nothing, so a result here means that the path in
	// Defaults had already brought the partner in.
	UAssetTestThing* Partner = FindObject<UAssetTestThing>(nullptr, "/Game/Props/P_Partner.P_Partner");
	ASSERT_NE(Partner, nullptr);
	EXPECT_EQ(Host->Partner, Partner);
	EXPECT_FLOAT_EQ(GetDefault<UScriptHost>()->Speed, 1.0f); // the native defaults are untouched

	Raise(Host, "ReceiveBeginPlay");
	// The 42 arrives through $Doubled, so this sum also shows that the steps after the two failed
	// ones ran and that results pass from step to step.
	EXPECT_EQ(Host->Hits, 3 + 42);
	EXPECT_EQ(Host->LastWord, "hello there!");
	EXPECT_EQ(Host->Partner, Host); // the world-context parameter is Self
	EXPECT_EQ(Partner->Count, 77);
	// Both failures are logged once with the step's index; the first is also checked for the class
	// and event name, which let a maintainer find the entry in the descriptor.
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"BP_Host.BP_Host_C", "ReceiveBeginPlay", "step 1", "no function NoSuchFunction"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"step 2", "Twenty"}), 1);

	Raise(Host, "ReceiveTick", 0.125f);
	EXPECT_FLOAT_EQ(Host->Speed, 0.125f);
	// A native instance of the parent has no content body.
	UScriptHost* Native = NewObject<UScriptHost>();
	// The lookup in Raise still has to succeed here, so the event exists on the native class too
	// and simply does nothing.
	Raise(Native, "ReceiveBeginPlay");
	EXPECT_EQ(Native->Hits, 0);
}

TEST_F(FContentClassTest, CustomEventBoundToADynamicDelegateReceivesItsValue)
{
	WriteContent("Props/P_Lamp.json", R"({"Class": "/Script/AssetTests.AssetTestThing"})");
	// Create stores a new signal in the variable Signal, and the Bind steps then use that variable
	// as their target. HandleValue takes a float as OnValue does and is bound; Mismatched takes an
	// int and is refused. Fire(0.75) therefore runs HandleValue once, setting Speed and the lamp's
	// Ratio to 0.75 and adding one hit.
	WriteContent("BP/BP_Listener.json", R"({
  "Class": "Class",
  "Parent": "/Script/AssetTests.ScriptHost",
  "Variables": {"Signal": "object", "Ticks": {"Type": "int", "Default": 100}},
  "Events": {
    "ReceiveBeginPlay": [
      {"Call": "Create", "Target": "/Script/AssetTests.ScriptSignal", "Args": {"Start": 0.5}, "Result": "Signal"},
      {"Bind": "OnValue", "Target": "Signal", "Event": "HandleValue"},
      {"Bind": "OnValue", "Target": "Signal", "Event": "Mismatched"},
      {"Bind": "OnValue", "Target": "Signal", "Event": "HandleValue"},
      {"Call": "Fire", "Target": "Signal", "Args": {"V": 0.75}}
    ],
    "HandleValue": {"Params": {"Value": "float"}, "Steps": [
      {"Set": "Speed", "Value": "$Value"},
      {"Set": "Ratio", "Target": "/Game/Props/P_Lamp.P_Lamp", "Value": "$Value"},
      {"Call": "Hit", "Args": {"Times": 1}}
    ]},
    "Mismatched": {"Params": {"Value": "int"}, "Steps": []}
  }
})");
	UClass* C = StaticLoadClass(UScriptHost::StaticClass(), nullptr, "/Game/BP/BP_Listener.BP_Listener_C");
	ASSERT_NE(C, nullptr);
	UScriptHost* Host = NewObject<UScriptHost>(GetTransientPackage(), C);
	// The host must survive the CollectGarbage call below, and the signal depends on it, being
	// held by one of its variables.
	Host->AddToRoot();
	Raise(Host, "ReceiveBeginPlay");
	EXPECT_FLOAT_EQ(Host->Speed, 0.75f);
	EXPECT_EQ(Host->Hits, 1); // bound once: the second Bind of the same event adds nothing
	UAssetTestThing* Lamp = FindObject<UAssetTestThing>(nullptr, "/Game/Props/P_Lamp.P_Lamp");
	ASSERT_NE(Lamp, nullptr);
	EXPECT_FLOAT_EQ(Lamp->Ratio, 0.75f);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"Bind OnValue", "Mismatched", "differ"}), 1);

	// The signal lives in a variable of the object, so it survives a collection
	// and the binding keeps working when native code fires it.
	FString Text;
	// An object variable reads back as its object path, which is what lets FindObject look the
	// signal up again after the collection.
	ASSERT_TRUE(FContentClass::GetVariableText(Host, FName("Signal"), Text));
	EXPECT_TRUE(Text.StartsWith("/Engine/Transient.")) << *Text;
	ASSERT_TRUE(FContentClass::GetVariableText(Host, FName("Ticks"), Text));
	EXPECT_EQ(Text, "100");
	// The steps name the lamp just by path, so it is rooted to keep this pointer usable after the
	// collection.
	Lamp->AddToRoot();
	CollectGarbage();
	ASSERT_TRUE(FContentClass::GetVariableText(Host, FName("Signal"), Text));
	UScriptSignal* Kept = FindObject<UScriptSignal>(nullptr, *Text);
	ASSERT_NE(Kept, nullptr);
	EXPECT_FLOAT_EQ(Kept->Start, 0.5f);
	// Fired from native code with no event raised on the host: the binding alone has to carry 0.25
	// to both objects and take Hits from 1 to 2.
	Kept->Fire(0.25f);
	EXPECT_FLOAT_EQ(Host->Speed, 0.25f);
	EXPECT_FLOAT_EQ(Lamp->Ratio, 0.25f);
	EXPECT_EQ(Host->Hits, 2);
	Host->RemoveFromRoot();
}

TEST_F(FContentClassTest, ContentClassErrorsAreLoggedWithTheAssetAndNothingElseBreaks)
{
	WriteContent("BP/BP_Orphan.json", R"({"Class": "Class", "Parent": "/Script/AssetTests.NoSuchParent"})");
	// One fault per entry: Hit is a native function and no event, step 0 of Broken has two verbs,
	// step 1 is a number, step 2 binds without naming an event, and Typed has an unknown parameter
	// type.
	WriteContent("BP/BP_Odd.json", R"({
  "Class": "Class",
  "Parent": "/Script/AssetTests.ScriptHost",
  "Events": {
    "Hit": [{"Call": "Hit"}],
    "Broken": [{"Call": "Hit", "Set": "Speed", "Value": 1}, 5, {"Bind": "OnValue"}],
    "Typed": {"Params": {"Amount": "quaternionish"}, "Steps": []}
  }
})");
	// An unknown parent is fatal to the class, unlike the faults inside BP_Odd, which are logged
	// one by one while the class still loads.
	EXPECT_EQ(StaticLoadClass(nullptr, nullptr, "/Game/BP/BP_Orphan.BP_Orphan_C"), nullptr);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"BP_Orphan.json", "NoSuchParent"}), 1);

	UClass* C = StaticLoadClass(nullptr, nullptr, "/Game/BP/BP_Odd.BP_Odd_C");
	ASSERT_NE(C, nullptr);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"BP_Odd.json", "Events.Hit", "not an event"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"BP_Odd.json", "Events.Broken.Steps[0]", "exactly one"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"BP_Odd.json", "Events.Broken.Steps[1]"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"BP_Odd.json", "Events.Broken.Steps[2]", "\"Event\""}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"BP_Odd.json", "Events.Typed.Params.Amount", "quaternionish"}), 1);
	// Hit stays the native function.
	UScriptHost* Host = NewObject<UScriptHost>(GetTransientPackage(), C);
	UFunction* Hit = Host->FindFunction(FName("Hit"));
	ASSERT_NE(Hit, nullptr);
	EXPECT_TRUE(Hit->HasAnyFunctionFlags(FUNC_Native));
	// A content class is a class, not an object to load.
	EXPECT_EQ(StaticLoadObject(nullptr, nullptr, "/Game/BP/BP_Odd.BP_Odd_C"), nullptr);
}

TEST_F(FContentClassTest, NamedTargetsResolveFromSelfAndAMissingOneSkipsItsStep)
{
	UScriptHost* Partner = NewObject<UScriptHost>();
	Partner->AddToRoot();
	// The lambda captures a raw pointer, so Partner stays rooted until the steps that use the name
	// have run.
	FContentClass::RegisterTarget(FName("TestPartner"), [Partner](UObject*) { return Partner; });
	// A registered name works both as a Target and, with a leading $, as a value. A doubled $ is
	// an escape: "$$5" becomes the text "$5", which a string property takes and an integer
	// property rejects.
	WriteContent("BP/BP_Targets.json", R"({
  "Class": "Class",
  "Parent": "/Script/AssetTests.ScriptHost",
  "Events": {"ReceiveBeginPlay": [
    {"Set": "Speed", "Target": "TestPartner", "Value": 3},
    {"Set": "Partner", "Value": "$TestPartner"},
    {"Call": "Hit", "Target": "GameInstance", "Args": {"Times": 1}},
    {"Set": "Hits", "Value": "$$5"},
    {"Set": "LastWord", "Value": "$$5"}
  ]}
})");
	UClass* C = StaticLoadClass(nullptr, nullptr, "/Game/BP/BP_Targets.BP_Targets_C");
	ASSERT_NE(C, nullptr);
	UScriptHost* Host = NewObject<UScriptHost>(GetTransientPackage(), C);
	Raise(Host, "ReceiveBeginPlay");
	EXPECT_FLOAT_EQ(Partner->Speed, 3.0f);
	EXPECT_EQ(Host->Partner, Partner);
	// No world, so no game instance: the call is logged and skipped.
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"step 2", "GameInstance is none"}), 1);
	// With Times at 1, a call that fell back to another object would show up as a hit; both this
	// count and the host's stay at 0.
	EXPECT_EQ(Partner->Hits, 0);
	EXPECT_EQ(Host->Hits, 0); // "$5" is no integer
	EXPECT_EQ(Host->LastWord, "$5");
	Partner->RemoveFromRoot();
}
