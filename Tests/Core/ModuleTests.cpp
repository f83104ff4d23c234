/*
 * Checks how modules and plug-ins are registered, loaded and shut down, using small modules that
 * push "start" and "stop" lines into one event list. The module manager, the plug-in manager, that
 * list and the project path are shared by the whole process. The fixture writes a project and
 * several plug-in descriptors into a temp folder and points the project path at them. Each fixture
 * test opens a log capture, refreshes the plug-in list, then looks at load order, lookups or
 * logged errors. The last test reads the repository's own descriptors.
 */
#include <gtest/gtest.h>
#include "CoreMinimal.h"
#include "Interfaces/IPluginManager.h"
#include "LogCapture.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "TestTempDir.h"
#include <string>
#include <vector>

namespace
{
std::vector<std::string>& Events()
{
	static std::vector<std::string> E;
	return E;
}

// A module that records its start-up and shut-down under its name.
template <int N>
class TRecordingModule : public IModuleInterface
{
public:
	// Declared without a general definition: each index in use needs its own specialisation, or
	// the program does not link. The text must match the expected event strings, as it is what
	// StartupModule and ShutdownModule record.
	static const char* Name();
	void StartupModule() override { Events().push_back(std::string("start ") + Name()); }
	void ShutdownModule() override { Events().push_back(std::string("stop ") + Name()); }
};
template <> const char* TRecordingModule<0>::Name() { return "CoreTestEarly"; }
template <> const char* TRecordingModule<1>::Name() { return "CoreTestGameMod"; }
template <> const char* TRecordingModule<2>::Name() { return "CoreTestPlugA"; }
template <> const char* TRecordingModule<3>::Name() { return "CoreTestPlugB"; }
template <> const char* TRecordingModule<4>::Name() { return "CoreTestPlugB2"; }
template <> const char* TRecordingModule<5>::Name() { return "CoreTestPlugC"; }
template <> const char* TRecordingModule<6>::Name() { return "CoreTestOnce"; }
template <> const char* TRecordingModule<7>::Name() { return "CoreTestOff"; }
template <> const char* TRecordingModule<8>::Name() { return "CoreTestEditor"; }
}

// The second argument is the name the manager looks a module up by; CoreTestPrimary, too, is found
// by that argument rather than by its third.
IMPLEMENT_MODULE(TRecordingModule<0>, CoreTestEarly)
IMPLEMENT_MODULE(TRecordingModule<1>, CoreTestGameMod)
IMPLEMENT_MODULE(TRecordingModule<2>, CoreTestPlugA)
IMPLEMENT_MODULE(TRecordingModule<3>, CoreTestPlugB)
IMPLEMENT_MODULE(TRecordingModule<4>, CoreTestPlugB2)
IMPLEMENT_MODULE(TRecordingModule<5>, CoreTestPlugC)
IMPLEMENT_MODULE(TRecordingModule<6>, CoreTestOnce)
IMPLEMENT_MODULE(TRecordingModule<7>, CoreTestOff)
IMPLEMENT_MODULE(TRecordingModule<8>, CoreTestEditor)
IMPLEMENT_MODULE(FDefaultModuleImpl, CoreTestPlain)
IMPLEMENT_GAME_MODULE(FDefaultGameModuleImpl, CoreTestGame)
IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, CoreTestPrimary, "SomeOtherName")

TEST(FModuleManager, StaticRegistrantsListTheLinkedModules)
{
	FModuleManager& M = FModuleManager::Get();
	for (const char* Name : {"CoreTestEarly", "CoreTestPlain", "CoreTestGame", "CoreTestPrimary"})
		EXPECT_TRUE(M.IsModuleLinked(Name)) << Name;
	EXPECT_TRUE(M.IsModuleLinked("coretestplain")); // names ignore case
	EXPECT_FALSE(M.IsModuleLinked("CoreTestNotThere"));
}

TEST(FModuleManager, LoadCreatesAndStartsOnceAndShutdownRunsInReverse)
{
	FModuleManager& M = FModuleManager::Get();
	// Shut down before clearing: modules left loaded by an earlier test would otherwise write
	// their stop lines into the list compared below.
	M.ShutdownAllModules();
	Events().clear();
	EXPECT_FALSE(M.IsModuleLoaded("CoreTestOnce"));
	EXPECT_EQ(M.GetModule("CoreTestOnce"), nullptr);
	IModuleInterface* First = M.LoadModule("CoreTestOnce");
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(M.LoadModule("CoreTestOnce"), First);
	// The checked form returns a reference, so its address is compared; it must be the instance
	// the first LoadModule call created.
	EXPECT_EQ(&FModuleManager::LoadModuleChecked<TRecordingModule<6>>("CoreTestOnce"), First);
	EXPECT_EQ(M.GetModule("CoreTestOnce"), First);
	EXPECT_TRUE(M.IsModuleLoaded("CoreTestOnce"));
	ASSERT_NE(M.LoadModule("CoreTestEarly"), nullptr);
	EXPECT_EQ(M.GetLoadedModules(), (TArray<FName>{FName("CoreTestOnce"), FName("CoreTestEarly")}));
	M.ShutdownAllModules();
	// Three load calls for CoreTestOnce leave one start line. Stops come in reverse, so a module
	// can still use those loaded before it while it shuts down.
	EXPECT_EQ(Events(), (std::vector<std::string>{"start CoreTestOnce", "start CoreTestEarly", "stop CoreTestEarly", "stop CoreTestOnce"}));
	EXPECT_FALSE(M.IsModuleLoaded("CoreTestOnce"));
	EXPECT_TRUE(M.GetLoadedModules().IsEmpty());
}

TEST(FModuleManager, DefaultImplementationsAnswerWhetherTheyAreGameModules)
{
	FModuleManager& M = FModuleManager::Get();
	struct FCase { const char* Name; bool bGame; };
	for (const FCase& C : {FCase{"CoreTestPlain", false}, FCase{"CoreTestGame", true}, FCase{"CoreTestPrimary", true}})
	{
		IModuleInterface* Module = M.LoadModule(C.Name);
		ASSERT_NE(Module, nullptr) << C.Name;
		EXPECT_EQ(Module->IsGameModule(), C.bGame) << C.Name;
	}
	EXPECT_TRUE(M.LoadModule("CoreTestPlain")->SupportsDynamicReloading());
	M.ShutdownAllModules();
}

TEST(FModuleManager, UnknownModuleIsLoggedAndNotLoaded)
{
	FLogCapture Log;
	FModuleManager& M = FModuleManager::Get();
	EXPECT_EQ(M.LoadModule("CoreTestNotThere"), nullptr);
	EXPECT_FALSE(M.IsModuleLoaded("CoreTestNotThere"));
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"CoreTestNotThere", "not linked"}), 1);
}

namespace
{
// A project in a temp folder; the global project path points at it while the fixture lives.
class FPhaseProject : public ::testing::Test
{
protected:
	void SetUp() override
	{
		OldProject = FPaths::GetProjectFilePath();
		// The module entries differ in one point each: CoreTestGameMod stands before CoreTestEarly
		// though its phase is later, CoreTestMissing has no IMPLEMENT_MODULE, CoreTestEditor is
		// linked but of type Editor, and CoreTestOdd names an unknown phase. PlugA is not listed,
		// and EnhancedInput has no folder here.
		Tmp.Write("Game/Game.uproject", R"({
			"FileVersion": 3,
			"Modules": [
				{ "Name": "CoreTestGameMod", "Type": "Runtime", "LoadingPhase": "Default" },
				{ "Name": "CoreTestEarly", "Type": "Runtime", "LoadingPhase": "EarliestPossible" },
				{ "Name": "CoreTestMissing", "Type": "Runtime", "LoadingPhase": "Default" },
				{ "Name": "CoreTestEditor", "Type": "Editor", "LoadingPhase": "Default" },
				{ "Name": "CoreTestOdd", "Type": "Runtime", "LoadingPhase": "Whenever" }
			],
			"Plugins": [
				{ "Name": "PlugB", "Enabled": true },
				{ "Name": "EnhancedInput", "Enabled": true },
				{ "Name": "Off", "Enabled": false }
			]
		})");
		Tmp.Write("Game/Plugins/PlugA/PlugA.uplugin",
			R"({ "CanContainContent": true, "Modules": [ { "Name": "CoreTestPlugA", "Type": "Runtime", "LoadingPhase": "PreDefault" } ] })");
		// PlugB lists its Default module before its PreDefault one, so only the phase can put
		// CoreTestPlugB2 first. It depends on PlugC, which has to come earlier in the order, and
		// on Niagara, which has no folder.
		Tmp.Write("Game/Plugins/PlugB/PlugB.uplugin", R"({
			"Modules": [ { "Name": "CoreTestPlugB", "Type": "Runtime", "LoadingPhase": "Default" },
			             { "Name": "CoreTestPlugB2", "Type": "Runtime", "LoadingPhase": "PreDefault" } ],
			"Plugins": [ { "Name": "PlugC", "Enabled": true }, { "Name": "Niagara", "Enabled": true } ] })");
		Tmp.Write("Game/Plugins/PlugC/PlugC.uplugin",
			R"({ "Modules": [ { "Name": "CoreTestPlugC", "LoadingPhase": "Default" } ] })");
		// Its module is linked and has a valid phase, so "Enabled": false in the project is what
		// keeps it from loading.
		Tmp.Write("Game/Plugins/Off/Off.uplugin",
			R"({ "Modules": [ { "Name": "CoreTestOff", "LoadingPhase": "Default" } ] })");
		// The inner object is not closed before the bracket, so parsing fails. The other plug-ins
		// must still be found.
		Tmp.Write("Game/Plugins/Broken/Broken.uplugin", "{ \"Modules\": [ { \"Name\": \"X\" ] }");
		// The plug-in list is not refreshed here: each test does that after creating its
		// FLogCapture, so that errors from reading the descriptors are counted.
		FPaths::SetProjectFilePath(Tmp / "Game/Game.uproject");
		FModuleManager::Get().ShutdownAllModules();
		Events().clear();
	}
	void TearDown() override
	{
		FModuleManager::Get().ShutdownAllModules();
		// The path goes back before the refresh, because the refresh reads the descriptor the path
		// names; the other way round, the temp project would stay listed for later tests.
		FPaths::SetProjectFilePath(OldProject);
		IPluginManager::Get().RefreshPluginsList();
	}
	FTestTempDir Tmp;
	FString OldProject;
};
}

TEST_F(FPhaseProject, ModulesLoadByPhaseInDescriptorOrderPluginsFirst)
{
	FLogCapture Log;
	IPluginManager::Get().RefreshPluginsList();
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"Broken.uplugin", "byte"}), 1);
	// Modules[4] is the zero-based index of CoreTestOdd, the fifth entry.
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"Game.uproject", "Modules[4]", "Whenever"}), 1);

	FModuleManager& M = FModuleManager::Get();
	// A phase without modules, such as PostConfigInit here, counts as success.
	EXPECT_TRUE(M.LoadModulesForPhase(ELoadingPhase::EarliestPossible));
	EXPECT_TRUE(M.LoadModulesForPhase(ELoadingPhase::PostConfigInit));
	EXPECT_TRUE(M.LoadModulesForPhase(ELoadingPhase::PreDefault));
	EXPECT_FALSE(M.LoadModulesForPhase(ELoadingPhase::Default)); // the missing module
	EXPECT_TRUE(M.LoadModulesForPhase(ELoadingPhase::PostDefault));
	EXPECT_TRUE(M.LoadModulesForPhase(ELoadingPhase::PostEngineInit));
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"CoreTestMissing"}), 2); // not linked; skipped

	// Plug-ins are enabled dependencies first: PlugC (needed by PlugB), PlugB, then PlugA (on by default).
	const std::vector<std::string> Expected = {
		"start CoreTestEarly",
		"start CoreTestPlugB2", "start CoreTestPlugA",
		"start CoreTestPlugC", "start CoreTestPlugB", "start CoreTestGameMod",
	};
	// In PreDefault, PlugC has nothing, PlugB gives CoreTestPlugB2 and PlugA gives CoreTestPlugA.
	// In Default, PlugC and PlugB come before the project's CoreTestGameMod. CoreTestEarly starts
	// first through its phase alone.
	EXPECT_EQ(Events(), Expected);
	EXPECT_FALSE(M.IsModuleLoaded("CoreTestOff"));
	EXPECT_FALSE(M.IsModuleLoaded("CoreTestEditor"));

	Events().clear();
	M.ShutdownAllModules();
	EXPECT_EQ(Events(), (std::vector<std::string>{"stop CoreTestGameMod", "stop CoreTestPlugB", "stop CoreTestPlugC",
		"stop CoreTestPlugA", "stop CoreTestPlugB2", "stop CoreTestEarly"}));
}

TEST_F(FPhaseProject, FindPluginKnowsFoldersAndBuiltInPlugins)
{
	FLogCapture Log;
	IPluginManager& P = IPluginManager::Get();
	P.RefreshPluginsList();
	// Lookup ignores case, while GetName keeps the spelling on disk.
	TSharedPtr<IPlugin> B = P.FindPlugin("plugb");
	ASSERT_TRUE(B.IsValid());
	EXPECT_EQ(B->GetName(), "PlugB");
	EXPECT_EQ(B->GetBaseDir(), FString(Tmp / "Game/Plugins/PlugB"));
	EXPECT_EQ(B->GetContentDir(), FString(Tmp / "Game/Plugins/PlugB/Content"));
	EXPECT_EQ(B->GetMountedAssetPath(), "/PlugB/");
	EXPECT_EQ(B->GetDescriptor().Modules.Num(), 2);
	EXPECT_TRUE(B->IsEnabled());

	TSharedPtr<IPlugin> Off = P.FindPlugin("Off");
	ASSERT_TRUE(Off.IsValid());
	EXPECT_FALSE(Off->IsEnabled());
	EXPECT_FALSE(P.FindPlugin("Broken").IsValid());

	// Named but without a folder: part of the layer, reported as such, not an error.
	EXPECT_FALSE(P.FindPlugin("EnhancedInput").IsValid());
	EXPECT_TRUE(P.IsBuiltInPlugin("EnhancedInput"));
	EXPECT_TRUE(P.IsBuiltInPlugin("Niagara"));
	EXPECT_EQ(Log.Count(ELogVerbosity::Log, {"EnhancedInput", "built into the layer"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"EnhancedInput"}), 0);

	TArray<FString> WithContent;
	for (const TSharedRef<IPlugin>& Plugin : P.GetEnabledPluginsWithContent()) WithContent.Add(Plugin->GetName());
	// PlugA alone sets CanContainContent; PlugB is enabled but does not.
	EXPECT_EQ(WithContent, TArray<FString>{"PlugA"});
}

TEST_F(FPhaseProject, MalformedProjectDescriptorIsLoggedAndStartGoesOn)
{
	Tmp.Write("Game/Game.uproject", "{ \"Modules\": [ ");
	FLogCapture Log;
	IPluginManager::Get().RefreshPluginsList();
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"Game.uproject", "byte"}), 1);
	EXPECT_EQ(IPluginManager::Get().GetProjectDescriptor(), nullptr);
	// The plug-ins are still found and their modules load.
	EXPECT_TRUE(FModuleManager::Get().LoadModulesForPhase(ELoadingPhase::PreDefault));
	// PlugA is on by default, so it needs no entry in a project descriptor that could not be read.
	EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded("CoreTestPlugA"));
}

TEST(IPluginManager, TheShippedDescriptorsEnableQuilvane)
{
	// Opened before the refresh so that the zero-error check at the end covers the reading of the
	// shipped descriptors.
	FLogCapture Log;
	const FString OldProject = FPaths::GetProjectFilePath();
	FPaths::SetProjectFilePath(FString(BF_SOURCE_ROOT) + "/brinefold.uproject");
	IPluginManager& P = IPluginManager::Get();
	P.RefreshPluginsList();
	ASSERT_NE(P.GetProjectDescriptor(), nullptr);
	EXPECT_EQ(P.GetProjectDescriptor()->Modules[0].Name, FName("brinefold"));
	TSharedPtr<IPlugin> Q = P.FindPlugin("quilvane");
	ASSERT_TRUE(Q.IsValid());
	EXPECT_TRUE(Q->IsEnabled());
	EXPECT_EQ(Q->GetBaseDir(), FString(BF_SOURCE_ROOT) + "/Plugins/quilvane");
	EXPECT_TRUE(P.IsBuiltInPlugin("EnhancedInput"));
	EXPECT_EQ(Log.Errors(), 0);
	FPaths::SetProjectFilePath(OldProject);
}
