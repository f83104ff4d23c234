/*
 * Checks the loader that turns JSON descriptors under a content root into packages of objects.
 * Each test writes its descriptors into a temporary tree, loads them by object path and then
 * inspects the objects made, the log and, in places, the traced events. The order runs from a
 * fully valid file and the different loading routes, through broken files and single bad entries,
 * to the object finder used inside and outside a constructor. A descriptor has to be written
 * before its first load, because a package already in memory is not read again.
 */
#include "AssetTestFixtures.h"
#include "Engine/AssetLoader.h"
#include "UObject/ConstructorHelpers.h"
#include "UObject/Package.h"

using FAssetLoaderTest = FAssetTestBase;

namespace
{
// The main object takes its name from the file. Shade gives no Outer and so sits directly under
// it, while Bulb names Shade, which makes its path P_Lamp.P_Lamp:Shade.Bulb. Bulb also uses the
// short class name where the others give the full script path, so both spellings are covered.
const char* GThingWithObjects = R"({
  "Class": "/Script/AssetTests.AssetTestThing",
  "Properties": {
    "bFlag": false,
    "Count": 12,
    "Ratio": 0.25,
    "Label": "Hello, world",
    "Kind": "Loop",
    "Ref": "/Game/Props/P_Lamp.P_Lamp:Shade.Bulb",
    "Soft": "/Game/Elsewhere/Thing.Thing",
    "Numbers": [1, 2, 3]
  },
  "Objects": [
    {"Name": "Shade", "Class": "/Script/AssetTests.AssetTestThing", "Properties": {"Count": 2, "Ref": "/Game/Props/P_Lamp.P_Lamp"}},
    {"Name": "Bulb", "Class": "AssetTestThing", "Outer": "Shade", "Properties": {"Label": "bright"}}
  ]
})";
}

TEST_F(FAssetLoaderTest, DescriptorMakesThePackageItsObjectsAndTheirProperties)
{
	// The path is kept because each object works out its own descriptor file in PostLoad, and the
	// two are compared further down.
	const std::string File = WriteContent("Props/P_Lamp.json", GThingWithObjects);
	UAssetTestThing* Lamp = LoadObject<UAssetTestThing>(nullptr, "/Game/Props/P_Lamp.P_Lamp");
	ASSERT_NE(Lamp, nullptr);
	EXPECT_EQ(Lamp->GetOuter(), Lamp->GetPackage());
	EXPECT_EQ(Lamp->GetPackage()->GetName(), "/Game/Props/P_Lamp");
	EXPECT_TRUE(Lamp->GetPackage()->bIsFullyLoaded);
	EXPECT_FALSE(Lamp->bFlag);
	EXPECT_EQ(Lamp->Count, 12);
	EXPECT_FLOAT_EQ(Lamp->Ratio, 0.25f);
	EXPECT_EQ(Lamp->Label, "Hello, world");
	EXPECT_EQ(Lamp->Kind, EAssetTestKind::Loop);
	// No descriptor exists for this path. A soft reference only keeps the text, so the load
	// neither follows it nor warns about it.
	EXPECT_EQ(Lamp->Soft.ToString(), "/Game/Elsewhere/Thing.Thing");
	EXPECT_EQ(Lamp->Numbers, (TArray<int32>{1, 2, 3}));

	UAssetTestThing* Shade = FindObject<UAssetTestThing>(nullptr, "/Game/Props/P_Lamp.P_Lamp:Shade");
	UAssetTestThing* Bulb = FindObject<UAssetTestThing>(nullptr, "/Game/Props/P_Lamp.P_Lamp:Shade.Bulb");
	ASSERT_NE(Shade, nullptr);
	ASSERT_NE(Bulb, nullptr);
	EXPECT_EQ(Shade->GetOuter(), Lamp);
	EXPECT_EQ(Bulb->GetOuter(), Shade);
	EXPECT_EQ(Lamp->Ref, Bulb);  // a reference to an object listed after it
	EXPECT_EQ(Shade->Ref, Lamp); // and to the main object
	EXPECT_EQ(Bulb->Label, "bright");

	// PostLoad once each, sub-objects first; each finds its descriptor.
	EXPECT_EQ(GPostLoadOrder, (std::vector<std::string>{"Shade", "Bulb", "P_Lamp"}));
	EXPECT_EQ(Lamp->PostLoads, 1);
	EXPECT_EQ(std::string(*Lamp->DescriptorFile), File);
	EXPECT_EQ(std::string(*Bulb->DescriptorFile), File);

	// One event stands for the whole file: the sub-objects get none under the main object's path.
	EXPECT_EQ(CountTrace("AssetLoaded", "/Game/Props/P_Lamp.P_Lamp", true), 1);
	// Reads the latest event, so nothing that traces may come between the load and this line; the
	// FindObject calls above only search memory.
	EXPECT_EQ(Trace.back()["class"], "/Script/AssetTests.AssetTestThing");
	EXPECT_EQ(Log.Warnings(), 0);

	// In memory now: found, not read again.
	EXPECT_EQ(LoadObject<UAssetTestThing>(nullptr, "/Game/Props/P_Lamp.P_Lamp"), Lamp);
	EXPECT_EQ(Lamp->PostLoads, 1);
}

TEST_F(FAssetLoaderTest, EveryLoadingRouteReachesTheSameObject)
{
	WriteContent("Props/P_Lamp.json", GThingWithObjects);
	const FSoftObjectPath Path("/Game/Props/P_Lamp.P_Lamp");
	// Must come before the first load below, or the object would already be in memory and the
	// check would prove nothing.
	EXPECT_EQ(Path.ResolveObject(), nullptr); // resolving never loads
	UObject* ByTry = Path.TryLoad();
	ASSERT_NE(ByTry, nullptr);
	EXPECT_EQ(Path.ResolveObject(), ByTry);
	// The same object in export-text form, with the class name before the quoted path.
	EXPECT_EQ(StaticLoadObject(UAssetTestThing::StaticClass(), nullptr, "AssetTestThing'/Game/Props/P_Lamp.P_Lamp'"), ByTry);
	EXPECT_EQ(StaticLoadObject(nullptr, nullptr, "/Game/Props/P_Lamp"), ByTry->GetPackage()); // a package path names the package
	EXPECT_EQ(FSoftObjectPath("/Game/Props/P_Lamp").TryLoad(), ByTry); // a soft path completes it to the main object
	EXPECT_EQ(FSoftObjectPath("/Game/Props/P_Lamp.P_Lamp:Shade").TryLoad()->GetName(), "Shade");
	EXPECT_EQ(Log.Errors(), 0);

	FLogCapture Capture;
	// The package is in memory but holds no such object, so the failure is reported from what is
	// loaded. The second failure below differs: its package has no file, and the error names the
	// file that could not be read.
	EXPECT_EQ(StaticLoadObject(nullptr, nullptr, "/Game/Props/P_Lamp.Missing"), nullptr);
	EXPECT_EQ(Capture.Count(ELogVerbosity::Error, {"has no object Missing"}), 1);
	EXPECT_EQ(Cast<UAssetTestThing>(ByTry)->PostLoads, 1); // the loaded package was not read again
	EXPECT_EQ(StaticLoadObject(nullptr, nullptr, "/Game/Props/Nothing.Nothing"), nullptr);
	EXPECT_EQ(Capture.Count(ELogVerbosity::Error, {"Nothing.json", "cannot read"}), 1);
}

TEST_F(FAssetLoaderTest, MalformedDescriptorIsLoggedWithItsPositionAndOthersStillLoad)
{
	WriteContent("Broken/B_One.json", "{\n  \"Class\": \"/Script/AssetTests.AssetTestThing\",\n  \"Properties\": {\"Count\": 1,, }\n}");
	// Valid JSON, but the top level is an array, so it passes the parser and fails the check for
	// an object.
	WriteContent("Broken/B_Two.json", R"(["not", "an object"])");
	WriteContent("Broken/B_Three.json", R"({"Class": "/Script/AssetTests.NoSuchClass"})");
	WriteContent("Props/P_Good.json", R"({"Class": "/Script/AssetTests.AssetTestThing", "Properties": {"Count": 5}})");

	EXPECT_EQ(LoadObject<UObject>(nullptr, "/Game/Broken/B_One.B_One"), nullptr);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"B_One.json", "line 3, column 29"}), 1);
	EXPECT_EQ(LoadObject<UObject>(nullptr, "/Game/Broken/B_Two.B_Two"), nullptr);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"B_Two.json", "JSON object"}), 1);
	EXPECT_EQ(LoadObject<UObject>(nullptr, "/Game/Broken/B_Three.B_Three"), nullptr);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"B_Three.json", "NoSuchClass"}), 1);
	// A failed load is traced as well, with its ok value false.
	EXPECT_EQ(CountTrace("AssetLoaded", "/Game/Broken/B_One.B_One", false), 1);

	// Loaded after the three failures to show that they leave the loader usable.
	UAssetTestThing* Good = LoadObject<UAssetTestThing>(nullptr, "/Game/Props/P_Good.P_Good");
	ASSERT_NE(Good, nullptr);
	EXPECT_EQ(Good->Count, 5);
}

TEST_F(FAssetLoaderTest, BadEntriesAreSkippedAndTheRestOfTheFileLoads)
{
	// Bad property values and unknown keys cost only themselves and give warnings; a bad entry in
	// Objects loses that object and gives an error. The entries count from 0: 1 repeats the name
	// A, 2 names an outer that does not exist, 3 has an unknown class and 4 has no name.
	WriteContent("Props/P_Mixed.json", R"({
  "Class": "/Script/AssetTests.AssetTestThing",
  "Colour": "red",
  "Properties": {"Nope": 1, "Count": "twelve", "Kind": "Sideways", "Ref": "/Game/Props/Absent.Absent", "Ratio": 0.5, "Label": "kept"},
  "Objects": [
    {"Name": "A", "Class": "/Script/AssetTests.AssetTestThing", "Properties": {"Count": 3}},
    {"Name": "A", "Class": "/Script/AssetTests.AssetTestThing"},
    {"Name": "B", "Class": "/Script/AssetTests.AssetTestThing", "Outer": "Z"},
    {"Name": "C", "Class": "/Script/AssetTests.NoSuchClass"},
    {"Class": "/Script/AssetTests.AssetTestThing"}
  ]
})");
	UAssetTestThing* T = LoadObject<UAssetTestThing>(nullptr, "/Game/Props/P_Mixed.P_Mixed");
	ASSERT_NE(T, nullptr);
	EXPECT_FLOAT_EQ(T->Ratio, 0.5f);
	EXPECT_EQ(T->Label, "kept");
	// The three rejected values leave their members as the constructor set them.
	EXPECT_EQ(T->Count, 0);
	EXPECT_EQ(T->Kind, EAssetTestKind::None);
	EXPECT_EQ(T->Ref, nullptr);
	// The value 3 comes from the first A, so a repeated name does not replace the object already
	// made.
	EXPECT_EQ(FindObject<UAssetTestThing>(nullptr, "/Game/Props/P_Mixed.P_Mixed:A")->Count, 3);
	EXPECT_EQ(FindObject<UObject>(nullptr, "/Game/Props/P_Mixed.P_Mixed:B"), nullptr);

	// A record counts only if it holds all the given fragments. Expecting exactly 1 also catches a
	// problem that is reported twice.
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"P_Mixed.json", "Properties.Nope", "no property"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"P_Mixed.json", "Properties.Count", "twelve"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"P_Mixed.json", "Properties.Kind", "Sideways"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"P_Mixed.json", "Properties.Ref"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Warning, {"P_Mixed.json", "Colour"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"P_Mixed.json", "Objects[1]", "used twice"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"P_Mixed.json", "Objects[2].Outer"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"P_Mixed.json", "Objects[3].Class"}), 1);
	EXPECT_EQ(Log.Count(ELogVerbosity::Error, {"P_Mixed.json", "Objects[4]", "\"Name\""}), 1);
}

TEST_F(FAssetLoaderTest, ObjectFinderLoadsOnceInsideAConstructorAndRootsTheObject)
{
	WriteContent("Input/IA_Esc.json", R"({"Class": "/Script/AssetTests.AssetTestThing", "Properties": {"Count": 9}})");
	// The holder's constructor reads this global, so it has to be set before NewObject.
	GFinderPath = "AssetTestThing'/Game/Input/IA_Esc.IA_Esc'";
	UAssetFinderHolder* H = NewObject<UAssetFinderHolder>();
	ASSERT_TRUE(H->bSucceeded);
	ASSERT_NE(H->Found, nullptr);
	EXPECT_EQ(H->Found->Count, 9);
	EXPECT_TRUE(H->Found->IsRooted());
	// A weak pointer does not keep its object alive, so after the collection it shows whether the
	// root flag alone did.
	TWeakObjectPtr<UAssetTestThing> Weak(H->Found);
	H->MarkAsGarbage();
	CollectGarbage();
	EXPECT_TRUE(Weak.IsValid()); // rooted, so it outlives its finder's owner

	// No "." in the path: the last segment names the object.
	GFinderPath = "AssetTestThing'/Game/Input/IA_Esc'";
	// Comparing with the first object shows that the short path reaches the same one and makes no
	// second copy.
	EXPECT_EQ(NewObject<UAssetFinderHolder>()->Found, Weak.Get());
	EXPECT_EQ(Log.Errors(), 0);
}

TEST_F(FAssetLoaderTest, ObjectFinderReportsMissingMalformedAndOutOfConstructorUse)
{
	WriteContent("Input/IA_Esc.json", R"({"Class": "/Script/AssetTests.AssetTestThing"})");
	// In order: a well-formed path without a file, a missing closing quote, an empty path between
	// the quotes, and a path that lacks its leading slash.
	const struct
	{
		const char* Path;
		const char* Error;
	} Cases[] = {
		{"AssetTestThing'/Game/Input/IA_Missing.IA_Missing'", "failed to find"},
		{"AssetTestThing'/Game/Input/IA_Esc.IA_Esc", "Malformed"},
		{"AssetTestThing''", "Malformed"},
		{"Game/Input/IA_Esc", "Malformed"},
	};
	for (const auto& C : Cases)
	{
		// A fresh capture for each case keeps the expected count at 1, free of the errors of
		// earlier cases.
		FLogCapture Capture;
		GFinderPath = C.Path;
		UAssetFinderHolder* H = NewObject<UAssetFinderHolder>();
		EXPECT_EQ(H->Found, nullptr) << C.Path;
		EXPECT_FALSE(H->bSucceeded) << C.Path;
		EXPECT_EQ(Capture.Count(ELogVerbosity::Error, {C.Error}), 1) << C.Path;
	}

	FLogCapture Capture;
	// The path is valid and its file exists, so the only reason to refuse is that no constructor
	// is running.
	ConstructorHelpers::FObjectFinder<UAssetTestThing> Outside("AssetTestThing'/Game/Input/IA_Esc.IA_Esc'");
	EXPECT_FALSE(Outside.Succeeded());
	EXPECT_EQ(Capture.Count(ELogVerbosity::Error, {"outside a class constructor"}), 1);
	EXPECT_EQ(FSoftObjectPath("/Game/Input/IA_Esc.IA_Esc").ResolveObject(), nullptr); // nothing was loaded
}
