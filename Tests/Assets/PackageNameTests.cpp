/*
 * Checks how package names turn into file paths and back, which names are refused, and how the
 * asset registry finds what lies under the mount points. The fixture mounts a test's own temporary
 * folder, so expected paths are built from ContentDir and Temp. Refusals are checked by return
 * value and by the logged reason, with a fresh log capture for each bad path. The registry test
 * writes its files first and then searches, because the queries answer from what the search found.
 */
#include "AssetTestFixtures.h"
#include "AssetRegistry/IAssetRegistry.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "Misc/Paths.h"

using FPackageNameTest = FAssetTestBase;

TEST_F(FPackageNameTest, MountPointsMapPackagesToFilesAndBack)
{
	const FString Expected = FString(ContentDir()) + "/Maps/L_DemoScene.json";
	// Pure name mapping: no such file is written in this test, and the conversion works all the
	// same.
	EXPECT_EQ(FPackageName::LongPackageNameToFilename("/Game/Maps/L_DemoScene", ".json"), Expected);
	EXPECT_EQ(FPackageName::LongPackageNameToFilename("/quilvane/Input/IA_quilvane_escdemo", ".json"),
	          FString(Temp / "Plugins/quilvane/Content/Input/IA_quilvane_escdemo.json"));
	FString Package, Reason;
	ASSERT_TRUE(FPackageName::TryConvertFilenameToLongPackageName(Expected, Package, &Reason)) << *Reason;
	EXPECT_EQ(Package, "/Game/Maps/L_DemoScene");
	// The file lies in the temporary folder but under no mount point, so it has no package name.
	// The log check at the end shows that this failure raises no error.
	EXPECT_FALSE(FPackageName::TryConvertFilenameToLongPackageName(Temp / "Elsewhere/X.json", Package, &Reason));
	EXPECT_EQ(FPackageName::GetShortName("/Game/Maps/L_DemoScene.L_DemoScene"), "L_DemoScene");
	EXPECT_EQ(FPackageName::GetLongPackagePath("/Game/Maps/L_DemoScene"), "/Game/Maps");
	// The package name ends at the first dot; what follows, subobject part included, is the object
	// name.
	EXPECT_EQ(FPackageName::ObjectPathToPackageName("/Game/Maps/L.L:PersistentLevel.A"), "/Game/Maps/L");
	EXPECT_EQ(FPackageName::ObjectPathToObjectName("/Game/Maps/L.L:PersistentLevel.A"), "L:PersistentLevel.A");
	EXPECT_EQ(Log.Errors(), 0);
}

TEST_F(FPackageNameTest, PathsThatLeaveTheirMountPointAreRefusedWithAReason)
{
	// A file that a climbing path would reach, to show that it is never opened.
	Temp.Write("secret.json", R"({"Class": "/Script/AssetTests.AssetTestThing"})");
	const struct
	{
		const char* Path;
		// A fragment of the logged message. It ties each path to the rule that has to reject it,
		// so a refusal for some other reason fails the case.
		const char* Reason;
	} Cases[] = {
		{"/Game/../secret", "'..'"},
		{"/Game/Maps/../../secret", "'..'"},
		{"..", "long package name"},
		{"/Game\\Maps\\L_Demo", "backslash"},
		{"/tmp/secret", "absolute file path"},
		{"C:/Windows/secret", "absolute file path"},
		{"//server/share/x", "absolute file path"},
		{"/NoSuchMount/Thing", "unknown mount point /NoSuchMount/"},
		{"Maps/L_Demo", "long package name"},
		{"/Game/Maps//L_Demo", "empty path segment"},
		{"/Game/Maps/L_Demo.L_Demo", "'.'"},
		{"/Game/", "names a mount point"},
	};
	for (const auto& C : Cases)
	{
		// A new capture per case keeps the count at exactly one for this path. The count is taken
		// before the validity check and the loader run, so messages from those are not part of it.
		FLogCapture Capture;
		FString File;
		EXPECT_FALSE(FPackageName::TryConvertLongPackageNameToFilename(C.Path, File)) << C.Path;
		EXPECT_EQ(Capture.Count(ELogVerbosity::Error, {"Refused path", C.Reason}), 1) << C.Path;
		// Guards the access to Lines[0] that follows.
		ASSERT_FALSE(Capture.Lines.empty());
		EXPECT_EQ(Capture.Lines[0].Category, "LogPackageName");
		EXPECT_FALSE(FPackageName::IsValidLongPackageName(C.Path)) << C.Path;
		// The loader refuses the same names and never reaches the file.
		EXPECT_EQ(StaticLoadObject(nullptr, nullptr, *(FString(C.Path) + ".secret")), nullptr) << C.Path;
	}
	// The second argument says where the path came from, and the refusal below repeats it in its
	// message.
	EXPECT_TRUE(FPackageName::CheckContentPath("/Game/Maps/L_Demo", "config"));
	FLogCapture Capture;
	EXPECT_FALSE(FPackageName::CheckContentPath("/Game/../x", "the command line"));
	EXPECT_EQ(Capture.Count(ELogVerbosity::Error, {"from the command line"}), 1);
}

TEST_F(FPackageNameTest, FilesBesideAnAssetStayInItsMountPoint)
{
	FString File;
	// The name is resolved against the folder of the package, here /Game/Audio. Subfolders are
	// allowed, and the file need not exist.
	ASSERT_TRUE(FPackageName::TryGetFileBesidePackage("/Game/Audio/Track", "Track.wav", File));
	EXPECT_EQ(File, FString(ContentDir()) + "/Audio/Track.wav");
	ASSERT_TRUE(FPackageName::TryGetFileBesidePackage("/Game/Audio/Track", "Stems/Bass.wav", File));
	EXPECT_EQ(File, FString(ContentDir()) + "/Audio/Stems/Bass.wav");
	// Climbing paths, absolute paths with and without a drive letter, a backslash and an empty
	// name are each refused with one error.
	for (const char* Bad : {"../Track.wav", "Stems/../../../x.wav", "/etc/passwd", "C:/x.wav", "Stems\\Bass.wav", ""})
	{
		FLogCapture Capture;
		EXPECT_FALSE(FPackageName::TryGetFileBesidePackage("/Game/Audio/Track", Bad, File)) << Bad;
		EXPECT_EQ(Capture.Errors(), 1) << Bad;
	}
}

TEST_F(FPackageNameTest, DefaultMountPointsComeFromTheProjectAndItsContentPlugins)
{
	Temp.Write("Demo.uproject", R"({"FileVersion": 3, "Plugins": [{"Name": "quilvane", "Enabled": true}, {"Name": "AuricStack", "Enabled": true}]})");
	Temp.Write("Plugins/quilvane/quilvane.uplugin", R"({"FileVersion": 3, "FriendlyName": "quilvane", "CanContainContent": true})");
	Temp.Write("Plugins/AuricStack/AuricStack.uplugin", R"({"FileVersion": 3, "FriendlyName": "AuricStack", "CanContainContent": true})");
	// Enabled by default but without content, so it must not get a mount point. The two plugins
	// above both can contain content and are enabled in the project.
	Temp.Write("Plugins/NoContent/NoContent.uplugin", R"({"FileVersion": 3, "FriendlyName": "NoContent", "CanContainContent": false, "EnabledByDefault": true})");
	// The project path is global state that outlives the test, so it is saved here and put back at
	// the end.
	const FString OldProject = FPaths::GetProjectFilePath();
	FPaths::SetProjectFilePath(Temp / "Demo.uproject");
	FPackageName::RegisterDefaultMountPoints();
	TArray<FString> Roots;
	for (const FPackageName::FMountPoint& M : FPackageName::GetMountPoints()) Roots.Add(M.RootPath);
	// Sorted so that the comparison does not depend on the order of registration.
	Roots.Sort();
	EXPECT_EQ(Roots, (TArray<FString>{"/AuricStack/", "/Engine/", "/Game/", "/quilvane/"}));
	EXPECT_EQ(FPackageName::LongPackageNameToFilename("/AuricStack/Textures/Noise", ".json"), FString(Temp / "Plugins/AuricStack/Content/Textures/Noise.json"));
	EXPECT_EQ(FPackageName::LongPackageNameToFilename("/Engine/Textures/Noise", ".json"), FString(Temp / "Engine/Content/Textures/Noise.json"));
	FPaths::SetProjectFilePath(OldProject);
}

TEST_F(FPackageNameTest, RegistryResolvesShortNamesAndListsAssetsByClass)
{
	WriteContent("Maps/L_DemoScene.json", R"({"Class": "/Script/AssetTests.AssetTestThing"})");
	WriteContent("Maps/L_Boot.json", R"({"Class": "/Script/AssetTests.AssetTestThing"})");
	WriteContent("Data/DT_Programme.json", R"({"Class": "/Script/Engine.DataTable"})");
	WriteContent("Data/DT_Programme.csv", "---,Bar\n");
	WriteContent("README.md", "not an asset");
	// Cut off after the key, so it does not parse and its class cannot be read.
	WriteContent("Broken/B_Bad.json", "{\"Class\": ");
	Temp.Write("Plugins/quilvane/Content/Input/IA_Esc.json", R"({"Class": "/Script/AssetTests.AssetTestThing"})");

	IAssetRegistry& R = IAssetRegistry::Get();
	R.SearchAllAssets(true);
	TArray<FAssetData> All;
	R.GetAllAssets(All);
	// The five .json files count, the broken one included; the .csv and the README do not.
	EXPECT_EQ(All.Num(), 5);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"B_Bad.json", "line 1"}), 1);

	EXPECT_EQ(R.GetPackagesByShortName(FName("L_DemoScene")), (TArray<FName>{FName("/Game/Maps/L_DemoScene")}));
	FString Long, File;
	ASSERT_TRUE(FPackageName::SearchForPackageOnDisk("L_DemoScene", &Long, &File));
	EXPECT_EQ(Long, "/Game/Maps/L_DemoScene");
	EXPECT_EQ(File, FString(ContentDir()) + "/Maps/L_DemoScene.json");
	EXPECT_FALSE(FPackageName::SearchForPackageOnDisk("L_Nowhere"));

	TArray<FAssetData> Things;
	R.GetAssetsByClass("/Script/AssetTests.AssetTestThing", Things);
	// Both maps and the plugin's asset. The table has another class, and the broken file has none
	// to match.
	ASSERT_EQ(Things.Num(), 3);
	EXPECT_EQ(Things[0].PackageName, FName("/Game/Maps/L_Boot")); // /Game first, then by name
	EXPECT_EQ(Things[2].PackageName, FName("/quilvane/Input/IA_Esc"));
	EXPECT_EQ(Things[2].GetObjectPathString(), "/quilvane/Input/IA_Esc.IA_Esc");
	TArray<FAssetData> InMaps;
	R.GetAssetsByPath(FName("/Game/Maps"), InMaps);
	EXPECT_EQ(InMaps.Num(), 2);
}
