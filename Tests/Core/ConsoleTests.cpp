/*
 * Checks the console manager, where variables and commands share one set of names. Text input is
 * split into a name and the rest, which is stored in a variable or handed to a command; an ini may
 * also supply a value before its variable is registered. The manager is one shared object, so
 * tests use names of their own and remove what they register: the TAuto and FAuto objects do so
 * when they are destroyed, while pointers from Register calls are unregistered by hand.
 */
#include <gtest/gtest.h>
#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"
#include "LogCapture.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDevice.h"

namespace
{
// Registered during static initialisation, as the layer's own variables are.
TAutoConsoleVariable<int32> CVarStaticTest(TEXT("ct.StaticInt"), 60, TEXT("A variable made before main."));

// Holds one variable of each tested type. The names are fixed, so just one instance may be alive
// at a time.
struct FConsoleVars
{
	TAutoConsoleVariable<int32> Int{"ct.Int", 5, "int"};
	TAutoConsoleVariable<float> Float{"ct.Float", 0.5f, "float"};
	TAutoConsoleVariable<bool> Bool{"ct.Bool", false, "bool"};
	TAutoConsoleVariable<FString> Str{"ct.Str", FString("a"), "string"};

	// Puts the four values in one string, so a comparison also shows that the other three did not
	// move. At the start it reads "5 0.5 0 a".
	FString Snapshot() const
	{
		return FString::Printf("%d %s %d %s", Int.GetValueOnGameThread(), *FString::SanitizeFloat(Float.GetValueOnGameThread()),
			(int)Bool.GetValueOnGameThread(), *Str.GetValueOnGameThread());
	}
};
}

TEST(IConsoleManager, InputSetsAndPrintsVariables)
{
	FConsoleVars Vars;
	IConsoleManager& C = IConsoleManager::Get();
	struct FCase { const char* Input; const char* Printed; const char* After; };
	// The rows share one set of variables and run in order, so After carries the earlier changes
	// along. 2.9 is cut to 2 for an int, and quotes are removed while the double space inside them
	// stays.
	const FCase Cases[] = {
		{"ct.Int 7", "ct.Int = 7", "7 0.5 0 a"},
		{"  CT.INT   8  ", "CT.INT = 8", "8 0.5 0 a"},        // names ignore case, spaces trimmed
		{"ct.Float 1.25", "ct.Float = 1.25", "8 1.25 0 a"},
		{"ct.Bool true", "ct.Bool = 1", "8 1.25 1 a"},
		{"ct.Bool 0", "ct.Bool = 0", "8 1.25 0 a"},
		{"ct.Str hello world", "ct.Str = hello world", "8 1.25 0 hello world"},
		{"ct.Str \"quoted  text\"", "ct.Str = quoted  text", "8 1.25 0 quoted  text"},
		{"ct.Int", "ct.Int = 8", "8 1.25 0 quoted  text"},  // no value: print only
		{"ct.Int 2.9", "ct.Int = 2", "2 1.25 0 quoted  text"},
	};
	for (const FCase& Case : Cases)
	{
		FStringOutputDevice Out;
		EXPECT_TRUE(C.ProcessUserConsoleInput(Case.Input, Out)) << Case.Input;
		EXPECT_EQ(static_cast<const FString&>(Out), FString(Case.Printed) + "\n") << Case.Input;
		EXPECT_EQ(Vars.Snapshot(), Case.After) << Case.Input;
	}
	EXPECT_EQ(Vars.Int->GetSetBy(), ECVF_SetByConsole);
	EXPECT_EQ(Vars.Float->GetInt(), 1);
	EXPECT_EQ(Vars.Int->GetString(), "2");
}

TEST(IConsoleManager, BadInputIsLoggedAndChangesNothing)
{
	FConsoleVars Vars;
	IConsoleManager& C = IConsoleManager::Get();
	const FString Before = Vars.Snapshot();
	{
		FLogCapture Log;
		FStringOutputDevice Out;
		EXPECT_FALSE(C.ProcessUserConsoleInput("ct.Nope 3", Out));
		EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"Command not recognized: ct.Nope 3"}), 1);
		EXPECT_TRUE(Out.Contains("Command not recognized: ct.Nope 3"));
		EXPECT_EQ(C.FindConsoleVariable("ct.Nope"), nullptr);
		EXPECT_FALSE(C.HasPendingValue("ct.Nope")); // not kept for later either
	}
	for (const char* Input : {"ct.Int abc", "ct.Float ??", "ct.Bool maybe"})
	{
		FLogCapture Log;
		FStringOutputDevice Out;
		EXPECT_TRUE(C.ProcessUserConsoleInput(Input, Out)) << Input; // recognised, value refused
		EXPECT_EQ(Log.Warnings(), 1) << Input;
	}
	EXPECT_FALSE(C.ProcessUserConsoleInput("", *GLog));
	EXPECT_FALSE(C.ProcessUserConsoleInput(nullptr, *GLog));
	EXPECT_EQ(Vars.Snapshot(), Before);
}

TEST(IConsoleManager, CommandsRunWithTheirArguments)
{
	IConsoleManager& C = IConsoleManager::Get();
	TArray<FString> Seen;
	int32 Plain = 0;
	// The lambda writes to the local Seen, so the command must be unregistered before this test
	// returns.
	IConsoleCommand* Cmd = C.RegisterConsoleCommand("ct.Args", "args",
		FConsoleCommandWithArgsDelegate::CreateLambda([&Seen](const TArray<FString>& Args) { Seen = Args; }));
	ASSERT_NE(Cmd, nullptr);
	FAutoConsoleCommand PlainCmd("ct.Plain", "plain", FConsoleCommandDelegate::CreateLambda([&Plain] { ++Plain; }));
	FAutoConsoleCommandWithOutputDevice Echo("ct.Echo", "writes",
		FConsoleCommandWithOutputDeviceDelegate::CreateLambda([](FOutputDevice& Ar) { Ar.Log("echoed"); }));

	FStringOutputDevice Out;
	EXPECT_TRUE(C.ProcessUserConsoleInput("ct.args 1920x1080f \"two words\" -x", Out));
	EXPECT_EQ(Seen, (TArray<FString>{"1920x1080f", "two words", "-x"}));
	// Seen held three arguments, so finding it empty proves the command ran again with none.
	EXPECT_TRUE(C.ProcessUserConsoleInput("ct.Args", Out));
	EXPECT_TRUE(Seen.IsEmpty());
	EXPECT_TRUE(C.ProcessUserConsoleInput("ct.Plain ignored", Out));
	EXPECT_EQ(Plain, 1);
	EXPECT_TRUE(C.ProcessUserConsoleInput("ct.Echo", Out));
	EXPECT_EQ(static_cast<const FString&>(Out), "echoed\n");

	// A name is one object: a second command, or a variable, cannot take it.
	FLogCapture Log;
	EXPECT_EQ(C.RegisterConsoleCommand("CT.ARGS", "again", FConsoleCommandDelegate::CreateLambda([] {})), nullptr);
	// A clashing command yields null, but a clashing variable yields an object that lookup by name
	// does not find. Each of the two attempts logs one error.
	IConsoleVariable* Shadow = C.RegisterConsoleVariable("ct.Args", 1, "clash");
	ASSERT_NE(Shadow, nullptr);
	EXPECT_EQ(C.FindConsoleVariable("ct.Args"), nullptr);
	EXPECT_EQ(C.FindConsoleObject("ct.Args")->AsCommand(), Cmd);
	EXPECT_EQ(Log.Errors(), 2);
	// Removed by pointer, because the name belongs to the command.
	C.UnregisterConsoleObject(Shadow);
	C.UnregisterConsoleObject("ct.Args");
	EXPECT_FALSE(C.IsNameRegistered("ct.Args"));
}

TEST(TAutoConsoleVariable, StaticRegistrationAndCallbacks)
{
	IConsoleManager& C = IConsoleManager::Get();
	IConsoleVariable* V = C.FindConsoleVariable("CT.STATICINT");
	ASSERT_NE(V, nullptr);
	EXPECT_EQ(V, CVarStaticTest.AsVariable());
	EXPECT_TRUE(V->IsVariableInt());
	EXPECT_STREQ(V->GetHelp(), "A variable made before main.");

	int32 Single = 0, Multi = 0;
	// A single slot, replaced by the next SetOnChangedCallback, next to a list whose entries are
	// removed by handle.
	V->SetOnChangedCallback(FConsoleVariableDelegate::CreateLambda([&Single](IConsoleVariable* Var) { Single = Var->GetInt(); }));
	FDelegateHandle H = V->OnChangedDelegate().AddLambda([&Multi](IConsoleVariable*) { ++Multi; });
	CVarStaticTest->Set(30, ECVF_SetByConsole);
	EXPECT_EQ(CVarStaticTest.GetValueOnGameThread(), 30);
	EXPECT_EQ(CVarStaticTest.GetValueOnRenderThread(), 30);
	EXPECT_EQ(CVarStaticTest.GetValueOnAnyThread(), 30);
	EXPECT_EQ(Single, 30);
	EXPECT_EQ(Multi, 1);
	// The variable outlives this test, so the callbacks that hold references to Single and Multi
	// must go first. The set to 60 then shows that neither runs and restores the starting value.
	V->SetOnChangedCallback(FConsoleVariableDelegate());
	V->OnChangedDelegate().Remove(H);
	V->Set("60", ECVF_SetByConsole);
	EXPECT_EQ(Single, 30);
	EXPECT_EQ(Multi, 1);

	// A variable over the code's own value.
	int32 Backing = 3;
	{
		// Reads and writes go straight to Backing: 9 from the console lands there, and 11 assigned
		// by code shows up in GetInt. Backing must outlive Ref.
		FAutoConsoleVariableRef Ref("ct.Ref", Backing, "ref");
		FStringOutputDevice Out;
		EXPECT_TRUE(C.ProcessUserConsoleInput("ct.Ref 9", Out));
		EXPECT_EQ(Backing, 9);
		Backing = 11;
		EXPECT_EQ(Ref->GetInt(), 11);
	}
	EXPECT_EQ(C.FindConsoleVariable("ct.Ref"), nullptr); // gone with its owner
}

TEST(IConsoleManager, LowerPrioritySetsAreIgnored)
{
	TAutoConsoleVariable<int32> V("ct.Priority", 1, "p");
	// The order seen here is SystemSettings, then ConsoleVariables, then code: 3 loses to the 2
	// already set, and 4 replaces it.
	V->Set(2, ECVF_SetByConsoleVariablesIni);
	V->Set(3, ECVF_SetBySystemSettingsIni); // lower: ignored
	EXPECT_EQ(V.GetValueOnGameThread(), 2);
	V->Set(4, ECVF_SetByCode);
	EXPECT_EQ(V.GetValueOnGameThread(), 4);
	EXPECT_EQ(V->GetSetBy(), ECVF_SetByCode);

	TAutoConsoleVariable<int32> Locked("ct.Locked", 1, "read only", ECVF_ReadOnly);
	FStringOutputDevice Out;
	// True means the name was recognised, not that the value was taken.
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput("ct.Locked 5", Out));
	EXPECT_EQ(Locked.GetValueOnGameThread(), 1);
	Locked->Set(6); // code may
	EXPECT_EQ(Locked.GetValueOnGameThread(), 6);
}

TEST(IConsoleManager, IniValuesWaitForTheirVariables)
{
	FConfigFile& Engine = GConfig->FindOrAddConfigFile(GEngineIni);
	Engine.CombineFromBuffer(
		"[SystemSettings]\n"
		"ct.Early=10\n"
		"ct.Late=1\n"
		"[ConsoleVariables]\n"
		"ct.Late=2\n"
		"ct.LateStr=fancy text\n",
		"DefaultEngine.ini");
	IConsoleManager& C = IConsoleManager::Get();
	{
		TAutoConsoleVariable<int32> Early("ct.Early", 0, "registered before the ini");
		// Early exists and takes its 10 at once; names without a variable are kept as pending
		// until one registers.
		ApplyConsoleVariablesFromEngineIni();
		EXPECT_EQ(Early.GetValueOnGameThread(), 10);
		EXPECT_EQ(Early->GetSetBy(), ECVF_SetBySystemSettingsIni);
		EXPECT_TRUE(C.HasPendingValue("ct.Late"));
		EXPECT_EQ(C.FindConsoleVariable("ct.Late"), nullptr);

		TAutoConsoleVariable<int32> Late("ct.Late", 0, "registered after");
		EXPECT_EQ(Late.GetValueOnGameThread(), 2); // [ConsoleVariables] outranks [SystemSettings]
		EXPECT_EQ(Late->GetSetBy(), ECVF_SetByConsoleVariablesIni);
		EXPECT_FALSE(C.HasPendingValue("ct.Late"));
		TAutoConsoleVariable<FString> LateStr("ct.LateStr", FString("plain"), "string");
		EXPECT_EQ(LateStr.GetValueOnGameThread(), "fancy text");
	}
	EXPECT_FALSE(C.HasPendingValue("ct.Early")); // its owner took the value along
	GConfig->Reset();

	// Unregistering with the state kept holds a value that was set for the next registration.
	IConsoleVariable* Kept = C.RegisterConsoleVariable("ct.Kept", 0, "kept");
	Kept->Set(10);
	// With true, the 10 is kept as pending and beats the default 0 at the next registration; with
	// false it is dropped.
	C.UnregisterConsoleObject(Kept, true);
	EXPECT_TRUE(C.HasPendingValue("ct.Kept"));
	IConsoleVariable* Again = C.RegisterConsoleVariable("ct.Kept", 0, "again");
	EXPECT_EQ(Again->GetInt(), 10);
	C.UnregisterConsoleObject(Again, false);
	EXPECT_FALSE(C.HasPendingValue("ct.Kept"));
}
