/*
 * Checks the reflected types of the quilvane package against literals: default values, copying and
 * moving, property names and flags, delegate signatures, enum numbering and module kinds. A
 * deliberate change to one of those types therefore has to be repeated here. The flag checks go
 * through Fields, which returns the property names and hands back their common flags by reference.
 * A project name captured before main is the only file-level state.
 */
#include <gtest/gtest.h>
#include "Misc/App.h"
#include "Modules/ModuleManager.h"
#include "QuilVaneStatics.h"
#include "quilvaneGameInstance.h"
#include "quilvaneSequenceTypes.h"

namespace
{
// Read during static initialisation, before main.
const FString GProjectNameAtStaticInit = FApp::GetProjectName();

TArray<FString> Fields(const UStruct* S, EPropertyFlags& CommonFlags)
{
	TArray<FString> Out;
	// Starting with all bits set lets each AND remove what a property lacks: masks 0111 and 0101
	// leave 0101. A struct without properties would keep every bit, so the flag result says
	// something only next to a check of the names.
	CommonFlags = (EPropertyFlags)~0ull;
	for (FProperty* P : S->GetAllProperties())
	{
		Out.Add(P->GetName());
		CommonFlags &= P->GetPropertyFlags();
	}
	return Out;
}
}

TEST(FrameworkTypes, DefaultsDifferBetweenTriggerRowAndStep)
{
	FMusicTriggerEvent T;
	EXPECT_EQ(T.Bar, 1);
	EXPECT_EQ(T.Beat, 1);
	EXPECT_TRUE(T.bTriggerOnce);
	EXPECT_FALSE(T.bTriggered);
	EXPECT_FALSE(T.EventFunction.IsBound());
	EXPECT_FALSE(T.NativeCallback.IsBound());

	// Bar defaults to 0 in the row and the step but to 1 in the trigger, while Beat is 1 in all
	// three.
	FquilvaneSequenceData Row;
	EXPECT_EQ(Row.Bar, 0);
	EXPECT_EQ(Row.Beat, 1);
	EXPECT_EQ(Row.Action, EQuilvaneSequenceType::None);
	EXPECT_TRUE(Row.AssetPath.IsNull());
	EXPECT_TRUE(Row.ReferenceRow.IsNone());

	FdemoSequenceAction Step;
	EXPECT_EQ(Step.Bar, 0);
	EXPECT_EQ(Step.Beat, 1);
	EXPECT_EQ(Step.Action, EQuilvaneSequenceType::None);
	EXPECT_TRUE(Step.AssetPath.IsNull());
	EXPECT_EQ(Step.ReferenceObject, nullptr);
	EXPECT_EQ(Step.LevelSequencePlayer, nullptr);
	EXPECT_TRUE(Step.RowName.IsNone());
	EXPECT_FALSE(Step.NativeCallback.IsBound());
	EXPECT_FALSE(Step.bLoaded);
	EXPECT_FALSE(Step.bShadersCompiled);
}

TEST(FrameworkTypes, CopyingKeepsAnIndependentCallbackAndMovingHandsItOver)
{
	int Calls = 0;
	FdemoSequenceAction Step;
	Step.AssetPath = FSoftObjectPath("/Game/Seq/LS_A.LS_A");
	Step.NativeCallback.BindLambda([&Calls] { ++Calls; });

	FdemoSequenceAction Copy(Step);
	FdemoSequenceAction Assigned;
	Assigned = Step;
	FdemoSequenceAction ByReflection;
	// NativeCallback is not among the reflected properties listed further down, so copying
	// property by property would lose it; this path has to reach the struct's own copy.
	FdemoSequenceAction::StaticStruct()->CopyScriptStruct(&ByReflection, &Step);
	// The source is unbound before the copies run, so a copy that merely shared its binding would
	// fail here.
	Step.NativeCallback.Unbind();
	for (FdemoSequenceAction* S : {&Copy, &Assigned, &ByReflection})
	{
		ASSERT_TRUE(S->NativeCallback.IsBound());
		S->NativeCallback.Execute();
	}
	EXPECT_EQ(Calls, 3);

	FdemoSequenceAction Moved(std::move(Copy));
	EXPECT_FALSE(Copy.NativeCallback.IsBound());
	EXPECT_TRUE(Moved.NativeCallback.IsBound());
	EXPECT_EQ(Moved.AssetPath.ToString(), FString("/Game/Seq/LS_A.LS_A"));

	FMusicTriggerEvent Trigger;
	Trigger.NativeCallback.BindLambda([&Calls] { Calls += 10; });
	FMusicTriggerEvent TriggerCopy = Trigger;
	Trigger.NativeCallback.Unbind();
	ASSERT_TRUE(TriggerCopy.NativeCallback.IsBound());
	TriggerCopy.NativeCallback.Execute();
	// 3 from the step copies plus 10 from the trigger copy; the larger step shows which callback
	// ran.
	EXPECT_EQ(Calls, 13);
}

TEST(FrameworkTypes, ReflectionRecordsOfThePackage)
{
	EPropertyFlags Common;
	EXPECT_EQ(Fields(FquilvaneSequenceData::StaticStruct(), Common), (TArray<FString>{"Bar", "Beat", "Action", "AssetPath", "ReferenceRow"}));
	EXPECT_TRUE((Common & (CPF_Edit | CPF_BlueprintVisible)) == (CPF_Edit | CPF_BlueprintVisible));
	EXPECT_EQ(FquilvaneSequenceData::StaticStruct()->GetSuperStruct(), FTableRowBase::StaticStruct());
	EXPECT_EQ(Fields(FdemoSequenceAction::StaticStruct(), Common),
	          (TArray<FString>{"Bar", "Beat", "Action", "AssetPath", "ReferenceObject", "RowName", "ReferenceRow", "LevelSequencePlayer",
	                           "bLoaded", "bShadersCompiled"}));
	EXPECT_TRUE((Common & (CPF_Edit | CPF_BlueprintVisible)) == (CPF_Edit | CPF_BlueprintVisible));
	EXPECT_EQ(FdemoSequenceAction::StaticStruct()->FindPropertyByName("LevelSequencePlayer")->GetCPPType(), FString("ULevelSequencePlayer*"));
	EXPECT_EQ(Fields(FMusicTriggerEvent::StaticStruct(), Common), (TArray<FString>{"Bar", "Beat", "EventFunction", "bTriggerOnce", "bTriggered"}));
	// Common could only show that some property lacks a flag, so each one is asked separately to
	// prove that none has either.
	for (FProperty* P : FMusicTriggerEvent::StaticStruct()->GetAllProperties())
		EXPECT_FALSE(P->HasAnyPropertyFlags(CPF_Edit | CPF_BlueprintVisible)) << *P->GetName();
	for (const char* S : {"quilvaneSequenceData", "demoSequenceAction", "MusicTriggerEvent"})
		EXPECT_NE(FTypeRegistry::Get().FindStruct(FString("/Script/quilvane.") + S), nullptr) << S;

	for (const char* D : {"MusicTriggerEventBP", "EasingDelegate", "EasingActionOutputPin", "EasingActionFloatOutputPin",
	                      "EasingActionVectorOutputPin", "EasingActionVector2DOutputPin", "EasingActionQuatOutputPin",
	                      "EasingActionRotatorOutputPin"})
		EXPECT_NE(FTypeRegistry::Get().FindDelegateSignature(FString("/Script/quilvane.") + D), nullptr) << D;
	UFunction* Rot = FEasingActionRotatorOutputPin::StaticSignature();
	ASSERT_EQ(Rot->NumParms(), 1);
	EXPECT_EQ(Rot->GetOwnProperties()[0]->GetName(), FString("Value"));
	EXPECT_EQ(Rot->GetOwnProperties()[0]->GetCPPType(), FString("FRotator"));
	EXPECT_FALSE(FMusicTriggerEventBP::StaticSignature()->HasAnyFunctionFlags(FUNC_MulticastDelegate));

	UClass* Statics = UQuilVaneStatics::StaticClass();
	EXPECT_EQ(Statics->GetPathName(), FString("/Script/quilvane.QuilVaneStatics"));
	EXPECT_EQ(Statics->GetSuperClass(), UObject::StaticClass());
	EXPECT_FALSE(Statics->HasAnyClassFlags(CLASS_Abstract | CLASS_Config | CLASS_Transient));
	EXPECT_TRUE(Statics->GetAllProperties().IsEmpty());
}

TEST(FrameworkTypes, EnumerationsAreOneByteWithTheirNames)
{
	static_assert(sizeof(EQuilvaneSequenceType) == 1 && sizeof(EDemoEaseType) == 1);
	UEnum* E = StaticEnum<EQuilvaneSequenceType>();
	ASSERT_EQ(E->NumEnums(), 9);
	FdemoSequenceAction Step;
	// The raw byte 6 goes in at the property's address and is read back through the member, so the
	// reflected offset and the enum numbering are checked together. Writing one byte is enough
	// only because the size is 1.
	FProperty* Action = FdemoSequenceAction::StaticStruct()->FindPropertyByName("Action");
	EXPECT_EQ(Action->GetSize(), 1);
	*reinterpret_cast<uint8*>(Action->ContainerPtrToValuePtr(&Step)) = 6;
	EXPECT_EQ(Step.Action, EQuilvaneSequenceType::DestoryActor);
	EXPECT_EQ(Action->ExportTextString(Action->ContainerPtrToValuePtr(&Step)), FString("DestoryActor"));
	EXPECT_EQ(E->GetNameByValue(8), FName("EQuilvaneSequenceType::Quit"));
	// The registered spelling is DestoryActor, which is also the exported text; the other spelling
	// finds nothing, so renaming the enumerator would change the text form.
	EXPECT_EQ(E->GetValueByNameString("DestroyActor"), INDEX_NONE);

	UEnum* Ease = StaticEnum<EDemoEaseType>();
	ASSERT_EQ(Ease->NumEnums(), 23);
	EXPECT_EQ(Ease->GetNameByValue(0), FName("EDemoEaseType::Linear"));
	EXPECT_EQ(Ease->GetNameByValue(21), FName("EDemoEaseType::InOutBack"));
	// None is the last value, not 0, so a zeroed ease type means Linear.
	EXPECT_EQ(Ease->GetNameByValue(22), FName("EDemoEaseType::None"));
}

TEST(FrameworkTypes, ModulesAndProjectName)
{
	// This is the copy taken before main, so the name must already be available then, before the
	// modules below are loaded.
	EXPECT_EQ(GProjectNameAtStaticInit, FString("brinefold"));
	FModuleManager& M = FModuleManager::Get();
	IModuleInterface* Framework = M.LoadModule("quilvane");
	IModuleInterface* Game = M.LoadModule("brinefold");
	ASSERT_NE(Framework, nullptr);
	ASSERT_NE(Game, nullptr);
	EXPECT_FALSE(Framework->IsGameModule());
	EXPECT_TRUE(Game->IsGameModule());
}
