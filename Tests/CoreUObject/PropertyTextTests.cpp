/*
 * Runs property values through text in both directions and checks soft object paths. A table
 * drives the first test: each row finds a property by name, imports the text into one shared
 * object and, where an expected text is given, exports it again. Rows therefore build on each
 * other, and the checks after the loop depend on the last successful import per property. The
 * second test covers path forms and resolving to a live object.
 */
#include <gtest/gtest.h>
#include "ReflectionFixtures.h"

namespace
{
struct FImportCase
{
	const char* Property;
	const char* Text;
	bool bOk;
	const char* Exported; // nullptr: not checked
};
}

TEST(PropertyText, ImportAndExportEveryKind)
{
	// The fixed name lets the last table row find this object by its path,
	// /Engine/Transient.TextTarget.
	UTestThing* T = NewObject<UTestThing>(nullptr, nullptr, "TextTarget");
	const FImportCase Cases[] = {
		{"bFlag", "False", true, "False"},
		{"bFlag", "maybe", false, nullptr},
		{"Number", "-42", true, "-42"},
		{"Number", "12abc", false, nullptr},
		{"Number", "99999999999", false, nullptr},
		{"Ratio", "1.5", true, "1.5"},
		{"Mood", "DestoryThing", true, "DestoryThing"},
		{"Mood", "ETestMood::Calm", true, "Calm"},
		{"Mood", "Sleepy", false, nullptr},
		{"Tag", "Some_Tag", true, "Some_Tag"},
		{"Text", "\"with \\\"quotes\\\", commas\"", true, "\"with \\\"quotes\\\", commas\""},
		{"Text", "\"unterminated", false, nullptr},
		{"Inner", "(Count=5,Label=\"x y\")", true, "(Count=5,Label=\"x y\",Ref=None)"},
		{"Inner", "(Count=1,Nope=3)", true, nullptr},
		{"Inner", "Count=5", false, nullptr},
		{"Inners", "((Count=1),(Count=2,Label=b))", true, "((Count=1,Label=\"inner\",Ref=None),(Count=2,Label=\"b\",Ref=None))"},
		{"Soft", "\"/Game/Maps/L_Demo.L_Demo\"", true, "\"/Game/Maps/L_Demo.L_Demo\""},
		{"Soft", "World'/Game/Maps/L_Demo.L_Demo'", true, "\"/Game/Maps/L_Demo.L_Demo\""},
		{"ThingClass", "/Script/TestModule.TestDerived", true, "/Script/TestModule.TestDerived"},
		{"ThingClass", "/Script/CoreUObject.Package", false, nullptr},
		{"Other", "None", true, "None"},
		{"Other", "/Engine/Transient.TextTarget", true, "/Engine/Transient.TextTarget"},
	};
	for (const FImportCase& C : Cases)
	{
		FProperty* P = T->GetClass()->FindPropertyByName(C.Property);
		ASSERT_NE(P, nullptr) << C.Property;
		FString Err;
		bool bOk = P->ImportTextString(C.Text, P->ContainerPtrToValuePtr(static_cast<void*>(T)), &Err);
		EXPECT_EQ(bOk, C.bOk) << C.Property << " <- " << C.Text << " : " << *Err;
		// Export may differ from the input: "ETestMood::Calm" comes back as "Calm", and a struct
		// lists members that the text left at their defaults.
		if (bOk && C.Exported) EXPECT_EQ(P->ExportTextString(P->ContainerPtrToValuePtr(static_cast<const void*>(T))), FString(C.Exported)) << C.Property;
	}
	// Inner.Count goes to 5, then to 1 with the unknown member Nope. The last Inner row lacks
	// parentheses and fails, so 1 remains.
	EXPECT_EQ(T->Inner.Count, 1); // the unknown member was skipped, the known one kept
	EXPECT_EQ(T->Other, T);
	EXPECT_EQ(T->Soft.GetLongPackageName(), FString("/Game/Maps/L_Demo"));
	EXPECT_EQ(T->Soft.GetAssetName(), FString("L_Demo"));
}

TEST(SoftObjectPath, FormsAndResolution)
{
	FSoftObjectPath Bare("/Game/Maps/L_Sub");
	// With no object name given, the last path segment is repeated as the name.
	EXPECT_EQ(Bare.ToString(), FString("/Game/Maps/L_Sub.L_Sub"));
	FSoftObjectPath Wrapped("InputAction'/quilvane/Input/IA_X.IA_X'");
	EXPECT_EQ(Wrapped.GetLongPackageFName(), FName("/quilvane/Input/IA_X"));
	EXPECT_TRUE(FSoftObjectPath().IsNull());
	EXPECT_TRUE(FSoftObjectPath().GetLongPackageFName().IsNone());

	UPackage* Pkg = CreatePackage("/Game/Test/SoftTarget");
	UTestThing* T = NewObject<UTestThing>(Pkg, UTestThing::StaticClass(), "SoftTarget");
	FSoftObjectPath P(T);
	EXPECT_EQ(P.ToString(), FString("/Game/Test/SoftTarget.SoftTarget"));
	EXPECT_EQ(P.ResolveObject(), T);
	TSoftObjectPtr<UTestThing> SP(P);
	EXPECT_EQ(SP.Get(), T);
	T->MarkAsGarbage();
	// No collection has run yet, so being marked as garbage is enough to stop the path from
	// resolving.
	EXPECT_EQ(P.ResolveObject(), nullptr);
	EXPECT_EQ(SP.Get(), nullptr);
	CollectGarbage();
}
