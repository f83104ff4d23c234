/*
 * Checks the runtime records behind the fixture types: class, enum, struct and function data,
 * default objects, and calls made through those records. Function tests follow a fixed cycle of
 * allocating a parameter block, filling inputs by property offset, calling ProcessEvent, reading
 * outputs from the same block and destroying it. Delegate tests bind by function name and confirm
 * that a signature mismatch stops the call.
 */
#include <gtest/gtest.h>
#include "ReflectionFixtures.h"

namespace
{
// Keeps the order of GetAllProperties, which lets tests compare the whole list at once.
TArray<FString> PropertyNames(const UStruct* S)
{
	TArray<FString> Out;
	for (FProperty* P : S->GetAllProperties()) Out.Add(P->GetName());
	return Out;
}
}

TEST(Reflection, ClassRecordsKeepOrderFlagsAndNames)
{
	UClass* C = UTestThing::StaticClass();
	EXPECT_EQ(C->GetName(), FString("TestThing"));
	EXPECT_EQ(C->GetPathName(), FString("/Script/TestModule.TestThing"));
	EXPECT_EQ(C->GetSuperClass(), UObject::StaticClass());
	EXPECT_EQ(FTypeRegistry::Get().FindClass("/Script/TestModule.TestThing"), C);
	// The registry accepts the C++ name with its prefix as well as the full path, which has no
	// prefix.
	EXPECT_EQ(FTypeRegistry::Get().FindClass("UTestThing"), C);
	TArray<FString> Expected{"bFlag", "Number", "Ratio", "Mood", "Tag", "Text", "Other", "Held", "List", "Inner",
	                         "Inners", "Weak", "Soft", "ThingClass", "OnAmount", "OnPair"};
	EXPECT_EQ(PropertyNames(C), Expected);
	// Written in lower case on purpose of the check: property lookup ignores case.
	FProperty* Flag = C->FindPropertyByName("bflag");
	ASSERT_NE(Flag, nullptr);
	// The public access flag is not in the BF_PROPERTY line for bFlag, so registration has to add
	// it.
	EXPECT_TRUE(Flag->HasAllPropertyFlags(CPF_Edit | CPF_BlueprintVisible | CPF_Config | CPF_NativeAccessSpecifierPublic));
	EXPECT_FALSE(Flag->HasAnyPropertyFlags(CPF_BlueprintReadOnly));
	EXPECT_EQ(Flag->GetCPPType(), FString("bool"));
	EXPECT_EQ(C->FindPropertyByName("Held")->GetCPPType(), FString("TObjectPtr<UTestThing>"));
	EXPECT_EQ(C->FindPropertyByName("Inners")->GetCPPType(), FString("TArray<FTestInner>"));

	// Derived classes list the base's properties first and inherit config but not abstract.
	UClass* D = UTestDerived::StaticClass();
	EXPECT_EQ(PropertyNames(D).Last(), FString("Extra"));
	// UTestDerived registers with CLASS_None and no config name, so both this flag and "Game"
	// below come from its base.
	EXPECT_TRUE(D->HasAnyClassFlags(CLASS_Config));
	EXPECT_EQ(D->GetConfigName(), FName("Game"));
	EXPECT_TRUE(UObject::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
	EXPECT_FALSE(C->HasAnyClassFlags(CLASS_Abstract));
}

TEST(Reflection, EnumIsOneByteWithQualifiedNames)
{
	UEnum* E = StaticEnum<ETestMood>();
	// Three names were registered and three are counted, with no extra closing entry.
	ASSERT_EQ(E->NumEnums(), 3);
	EXPECT_EQ(E->GetNameByValue(2), FName("ETestMood::DestoryThing"));
	EXPECT_EQ(E->GetValueByNameString("Busy"), 1);
	EXPECT_EQ(E->GetValueByNameString("ETestMood::Calm"), 0);
	EXPECT_EQ(E->GetValueByNameString("Nope"), INDEX_NONE);
	FProperty* P = UTestThing::StaticClass()->FindPropertyByName("Mood");
	EXPECT_EQ(P->GetSize(), 1);
	static_assert(sizeof(ETestMood) == 1);
}

TEST(Reflection, DefaultObjectAndNewObjectDefaults)
{
	UTestThing* CDO = GetMutableDefault<UTestThing>();
	ASSERT_NE(CDO, nullptr);
	EXPECT_TRUE(CDO->HasAnyFlags(RF_ClassDefaultObject));
	EXPECT_EQ(CDO, UTestThing::StaticClass()->GetDefaultObject());
	UTestThing* T = NewObject<UTestThing>();
	EXPECT_EQ(T->Number, 7);
	EXPECT_TRUE(T->bFlag);
	EXPECT_EQ(T->GetOuter(), GetTransientPackage());
	EXPECT_TRUE(T->GetName().StartsWith("TestThing_"));
	UTestDerived* D = NewObject<UTestDerived>(T, UTestDerived::StaticClass(), "Child");
	// A colon separates the child because its outer is an ordinary object. T itself sits directly
	// in a package, where the separator is a dot.
	EXPECT_EQ(D->GetPathName(), T->GetPathName() + ":Child");
	EXPECT_EQ(StaticFindObject(nullptr, nullptr, *D->GetPathName()), D);
	// The casts to UObject* hide the static type, so Cast has to decide from the object's actual
	// class.
	EXPECT_EQ(Cast<UTestDerived>((UObject*)T), nullptr);
	EXPECT_EQ(Cast<UTestThing>((UObject*)D), D);
	// Asking for an unrelated class yields nothing.
	EXPECT_EQ((NewObject<UTestDerived>(nullptr, UTestThing::StaticClass())), nullptr);
}

TEST(Reflection, FunctionsCallThroughParameterBlocks)
{
	UTestThing* T = NewObject<UTestThing>();
	// Differs from the default 0.5, so reading 0.25 back proves the call used this instance.
	T->Ratio = 0.25f;
	UFunction* Split = T->FindFunction("split");
	ASSERT_NE(Split, nullptr);
	EXPECT_TRUE(Split->HasAnyFunctionFlags(FUNC_Native | FUNC_Const | FUNC_HasOutParms | FUNC_Public));
	ASSERT_EQ(Split->NumParms(), 3);
	// Own properties of a function are its parameters in declared order, so index 1 is the first
	// output.
	FProperty* OutHalf = Split->GetOwnProperties()[1];
	EXPECT_TRUE(OutHalf->HasAllPropertyFlags(CPF_Parm | CPF_OutParm | CPF_ReferenceParm));
	// The block belongs to the caller and goes back to the same function's DestroyParms after the
	// outputs are read.
	void* Parms = Split->AllocateParms();
	*Split->GetOwnProperties()[0]->ContainerPtrToValuePtr<int32>(Parms) = 9;
	T->ProcessEvent(Split, Parms);
	// Split halves 9 with integer division, which gives 4.
	EXPECT_EQ(*OutHalf->ContainerPtrToValuePtr<int32>(Parms), 4);
	EXPECT_FLOAT_EQ(*Split->GetOwnProperties()[2]->ContainerPtrToValuePtr<float>(Parms), 0.25f);
	Split->DestroyParms(Parms);

	UFunction* Add = T->FindFunction("AddUp");
	// The return value also lives in the parameter block, at the offset given by this property.
	ASSERT_NE(Add->GetReturnProperty(), nullptr);
	Parms = Add->AllocateParms();
	*Add->GetOwnProperties()[0]->ContainerPtrToValuePtr<int32>(Parms) = 2;
	*Add->GetOwnProperties()[1]->ContainerPtrToValuePtr<int32>(Parms) = 40;
	T->ProcessEvent(Add, Parms);
	EXPECT_EQ(*Add->GetReturnProperty()->ContainerPtrToValuePtr<int32>(Parms), 42);
	Add->DestroyParms(Parms);

	UFunction* Shout = T->FindFunction("Shout");
	EXPECT_TRUE(Shout->HasAnyFunctionFlags(FUNC_Static));
	// The block holds FString values here. Assigning to one needs a constructed string, and
	// DestroyParms has to release it, so raw memory would not do.
	Parms = Shout->AllocateParms();
	*Shout->GetOwnProperties()[0]->ContainerPtrToValuePtr<FString>(Parms) = "hey";
	T->ProcessEvent(Shout, Parms);
	EXPECT_EQ(*Shout->GetReturnProperty()->ContainerPtrToValuePtr<FString>(Parms), FString("hey!"));
	Shout->DestroyParms(Parms);

	// An event without a body does nothing; a content body can be attached.
	EXPECT_FALSE(T->CallFunctionByName("OnContentPoke"));
	EXPECT_FALSE(T->CallFunctionByName("NoSuchFunction"));
}

TEST(Reflection, DynamicDelegatesBindByNameAndCheckSignatures)
{
	UTestThing* T = NewObject<UTestThing>();
	FTestAmountDelegate D;
	EXPECT_FALSE(D.IsBound());
	D.BindDynamic(T, &UTestThing::TakeAmount);
	EXPECT_EQ(D.GetFunctionName(), FName("TakeAmount"));
	ASSERT_TRUE(D.IsBound());
	D.Execute(2.5f);
	EXPECT_FLOAT_EQ(T->LastAmount, 2.5f);

	// A function of another shape is not called.
	D.BindUFunction(T, "AddUp");
	// AddUp takes two integers while the delegate passes one float. LastAmount keeping 2.5 shows
	// that nothing was written by the call.
	D.Execute(9.0f);
	EXPECT_FLOAT_EQ(T->LastAmount, 2.5f);
	D.BindUFunction(T, "Missing");
	// Binding to an unknown name leaves the delegate unbound, even though it was bound before.
	EXPECT_FALSE(D.IsBound());

	FTestPairSignal M;
	M.AddDynamic(T, &UTestThing::TakePair);
	M.AddDynamic(T, &UTestThing::TakePair); // unique
	EXPECT_EQ(M.Num(), 1);
	M.Broadcast(5, "five");
	EXPECT_EQ(T->LastA, 5);
	EXPECT_EQ(T->LastB, FString("five"));

	UFunction* Sig = FTestPairSignal::StaticSignature();
	// The signature is registered without the leading F of the C++ type.
	EXPECT_EQ(Sig->GetName(), FString("TestPairSignal"));
	EXPECT_TRUE(Sig->HasAnyFunctionFlags(FUNC_MulticastDelegate));
	EXPECT_EQ(FTypeRegistry::Get().FindDelegateSignature("/Script/TestModule.TestAmountDelegate"), FTestAmountDelegate::StaticSignature());
}

TEST(Reflection, StructCopyThroughTheRecordIsMemberwise)
{
	UScriptStruct* S = FTestInner::StaticStruct();
	EXPECT_EQ(S->GetName(), FString("TestInner"));
	FTestInner A, B;
	A.Count = 9;
	A.Label = "copied";
	// The destination comes first: B receives the values of A.
	S->CopyScriptStruct(&B, &A);
	EXPECT_EQ(B.Count, 9);
	EXPECT_EQ(B.Label, FString("copied"));
	EXPECT_TRUE(S->CompareScriptStruct(&A, &B));
	// Changing B alone must break equality, which also shows that the two labels do not share
	// storage.
	B.Label = "changed";
	EXPECT_FALSE(S->CompareScriptStruct(&A, &B));
}
