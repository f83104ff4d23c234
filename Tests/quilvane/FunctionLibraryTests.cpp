/*
 * Checks the Blueprint function library from three sides: its reflected records against a table,
 * its easing functions called by name through a parameter block, and its shader wait through the
 * trace events it causes. The easing results are compared with direct QuilEase calls or with
 * values worked out by hand. One shader test runs in a fixture that boots an engine on a map made
 * in code, while the other needs GEngine to be null, so the fixture must leave no engine behind.
 */
#include <gtest/gtest.h>
#include "EaseCurves.h"
#include "EasingPool.h"
#include "EasingTestListener.h"
#include "Engine/AssetLoader.h"
#include "Engine/World.h"
#include "EngineGlobals.h"
#include "EngineTestHarness.h"
#include "EngineTrace.h"
#include "Materials/MaterialInterface.h"
#include "TestTempDir.h"
#include "quilvaneBpFunctionLibrary.h"
#include <memory>

namespace
{
using E = EDemoEaseType;

struct FFunctionRow
{
	const char* Name;
	// Also taken to mean that the function returns a value, since in this table the pure functions
	// are the ones with a ReturnValue.
	bool bPure;
	std::vector<const char*> Params;   // in order, the return value last
};

const std::vector<FFunctionRow>& ExpectedFunctions()
{
	// Rows are matched by index with the class's function list, so a new function goes at its
	// place in that order, which is not alphabetical.
	static const std::vector<FFunctionRow> Rows = {
		{"AddEasingFunction", false, {"playrate", "easeType", "Delegate"}},
		{"QuilVane", true, {"ReturnValue"}},
		{"EaseFloat", true, {"In", "Out", "EaseType", "Alpha", "ReturnValue"}},
		{"EaseFloat2", true, {"In", "Out", "EaseType1", "EaseType2", "Alpha", "Blend", "ReturnValue"}},
		{"EaseQuat", true, {"In", "Out", "EaseType", "Alpha", "ReturnValue"}},
		{"EaseRotator", true, {"In", "Out", "EaseType", "Alpha", "ReturnValue"}},
		{"EaseVector", true, {"In", "Out", "EaseType", "Alpha", "ReturnValue"}},
		{"EaseVector2D", true, {"In", "Out", "EaseType", "Alpha", "ReturnValue"}},
		{"GetWithEditor", true, {"OutValue", "ReturnValue"}},
		{"RunAllConsoleCommands", false, {}},
		{"WaitForShaderCompilation", false, {}},
	};
	return Rows;
}

TEST(FunctionLibrary, ClassAndFunctionRecords)
{
	UClass* C = UquilvaneBpFunctionLibrary::StaticClass();
	EXPECT_EQ(C->GetPathName(), "/Script/quilvane.quilvaneBpFunctionLibrary");
	EXPECT_EQ(C->GetSuperClass(), UBlueprintFunctionLibrary::StaticClass());
	EXPECT_EQ(UBlueprintFunctionLibrary::StaticClass()->GetPathName(), "/Script/Engine.BlueprintFunctionLibrary");
	EXPECT_TRUE(UBlueprintFunctionLibrary::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
	EXPECT_FALSE(C->HasAnyClassFlags(CLASS_Abstract));
	EXPECT_TRUE(C->GetOwnProperties().IsEmpty());

	const TArray<UFunction*>& Functions = C->GetOwnFunctions();
	const std::vector<FFunctionRow>& Rows = ExpectedFunctions();
	ASSERT_EQ(Functions.Num(), (int32)Rows.size());
	for (int32 I = 0; I < Functions.Num(); ++I)
	{
		const UFunction* F = Functions[I];
		const FFunctionRow& R = Rows[I];
		SCOPED_TRACE(R.Name);
		EXPECT_EQ(F->GetName(), R.Name);
		const EFunctionFlags Always = FUNC_Static | FUNC_Native | FUNC_Public | FUNC_Final | FUNC_BlueprintCallable;
		EXPECT_EQ(F->FunctionFlags & Always, Always);
		EXPECT_EQ(F->HasAnyFunctionFlags(FUNC_BlueprintPure), R.bPure);
		EXPECT_FALSE(F->HasAnyFunctionFlags(FUNC_Event | FUNC_BlueprintEvent | FUNC_Net | FUNC_Exec));
		ASSERT_EQ(F->NumParms(), (int32)R.Params.size());
		for (int32 P = 0; P < F->NumParms(); ++P) EXPECT_EQ(F->GetOwnProperties()[P]->GetName(), R.Params[P]);
		EXPECT_EQ(F->GetReturnProperty() != nullptr, R.bPure);
	}

	const FProperty* Delegate = C->FindFunctionByName("AddEasingFunction")->FindPropertyByName("Delegate");
	EXPECT_TRUE(Delegate->HasAllPropertyFlags(CPF_Parm | CPF_ConstParm | CPF_ReferenceParm));
	EXPECT_EQ(CastField<FDelegateProperty>(Delegate)->GetSignature(), FEasingDelegate::StaticSignature());
}

TEST(FunctionLibrary, AddEasingFunctionHasNoEffect)
{
	FEasingPool::Empty();
	UEasingTestListener* L = NewObject<UEasingTestListener>();
	FEasingDelegate D;
	D.BindUFunction(L, "OnAmount");
	// An unbound delegate would also leave Amounts at 0, so the test first proves that a call
	// could have arrived.
	ASSERT_TRUE(D.IsBound());
	UquilvaneBpFunctionLibrary::AddEasingFunction(2.0f, E::OutCubic, D);
	TickEasingPool(0.5f);
	EXPECT_EQ(FEasingPool::Num(), 0);
	EXPECT_EQ(L->Amounts, 0);
}

// Calls a library function by name the way content does, through its parameter block.
template <typename R, typename Fill>
R CallByName(const char* Name, Fill&& SetParams)
{
	UFunction* F = UquilvaneBpFunctionLibrary::StaticClass()->FindFunctionByName(Name);
	void* Parms = F->AllocateParms();
	// Hands the caller a lookup from parameter name to address inside the block. The address is
	// untyped, so the cast at the call has to match the parameter's type; parameters left out keep
	// their initial values, which several cases below rely on.
	SetParams([&](const char* Param) -> void* { return F->FindPropertyByName(Param)->ContainerPtrToValuePtr(Parms); });
	GetMutableDefault<UquilvaneBpFunctionLibrary>()->ProcessEvent(F, Parms);
	// The result is copied out first because destroying the block ends the life of the return
	// value in it.
	R Result = *F->GetReturnProperty()->ContainerPtrToValuePtr<R>(Parms);
	F->DestroyParms(Parms);
	return Result;
}

TEST(FunctionLibrary, PureFunctionsCalledByNameGiveTheEasedValues)
{
	const float Float = CallByName<float>("EaseFloat", [](auto P) {
		*(float*)P("In") = 10;
		*(float*)P("Out") = 20;
		*(E*)P("EaseType") = E::InCubic;
		*(float*)P("Alpha") = 0.5f;
	});
	EXPECT_EQ(Float, QuilEase::EaseFloat(10, 20, E::InCubic, 0.5f));

	for (float Blend : {0.0f, 1.0f, 0.25f})
	{
		const float Blended = CallByName<float>("EaseFloat2", [&](auto P) {
			*(float*)P("In") = -1;
			*(float*)P("Out") = 3;
			*(E*)P("EaseType1") = E::OutQuartic;
			*(E*)P("EaseType2") = E::InBack;
			*(float*)P("Alpha") = 0.3f;
			*(float*)P("Blend") = Blend;
		});
		EXPECT_EQ(Blended, QuilEase::EaseFloat2(-1, 3, E::OutQuartic, E::InBack, 0.3f, Blend));
	}
	// In and EaseType1 are left at 0 and Linear, which alone would give 0.4. The result 0 shows
	// that at Blend 1 the second curve decides, and that None stays at In.
	EXPECT_EQ(CallByName<float>("EaseFloat2", [](auto P) { *(float*)P("Out") = 1; *(E*)P("EaseType2") = E::None; *(float*)P("Alpha") = 0.4f; *(float*)P("Blend") = 1; }),
	          0.0f);

	const FQuat Zero(0, 0, 0, 0);
	const FQuat Q = CallByName<FQuat>("EaseQuat", [&](auto P) {
		*(FQuat*)P("In") = Zero;
		*(FQuat*)P("Out") = Zero;
		*(float*)P("Alpha") = 0.5f;
	});
	// Zero quaternions cannot be normalised; the expected answer is the identity, with a tolerance
	// of 0.
	EXPECT_TRUE(Q.Equals(FQuat::Identity, 0.0));

	const FRotator Rot = CallByName<FRotator>("EaseRotator", [](auto P) {
		*(FRotator*)P("Out") = FRotator(0, 90, 0);
		*(float*)P("Alpha") = 0.5f;
	});
	// The unset start and ease type mean no rotation and Linear, so half of 90 gives 45.
	EXPECT_NEAR(Rot.Yaw, 45.0, 1e-9);

	const FVector V = CallByName<FVector>("EaseVector", [](auto P) {
		*(FVector*)P("In") = FVector(1, 2, 3);
		*(FVector*)P("Out") = FVector(5, 6, 7);
		*(E*)P("EaseType") = E::None;
		*(float*)P("Alpha") = 0.7f;
	});
	// None gives the start value even at Alpha 0.7, where Linear would give about 3.8, 4.8 and
	// 5.8.
	EXPECT_EQ(V, FVector(1, 2, 3));

	const FVector2D V2 = CallByName<FVector2D>("EaseVector2D", [](auto P) {
		*(FVector2D*)P("Out") = FVector2D(4, -8);
		*(float*)P("Alpha") = 0.25f;
	});
	EXPECT_EQ(V2, FVector2D(1, -2));
}
}

namespace
{
// Engine trace event names seen while it lives.
struct FTraceNames
{
	// The listener captures this, so the object must not be copied or moved, and the destructor
	// removes the listener while Names still exists.
	FTraceNames() { Handle = FEngineTrace::AddListener([this](const nlohmann::json& J) { Names.Add(FString(J["event"].get<std::string>())); }); }
	~FTraceNames() { FEngineTrace::RemoveListener(Handle); }
	TArray<FString> Names;
	int32 Handle;
};

// An engine booted on one empty map made in code.
class FunctionLibraryWithEngine : public ::testing::Test
{
protected:
	void SetUp() override
	{
		PreviousLoader = FAssetLoader::CodePackageHook;
		// The hook and the ini file have to be in place before the harness is built, because
		// booting loads the default map.
		FAssetLoader::CodePackageHook = [](const FString& Path) -> UObject* {
			if (!Path.StartsWith("/Game/Maps/L_Ease")) return nullptr;
			return UWorld::CreateWorld(EWorldType::None, false, "L_Ease", CreatePackage("/Game/Maps/L_Ease"), false, true);
		};
		Project.Write("Config/DefaultEngine.ini", "[/Script/EngineSettings.GameMapsSettings]\nGameDefaultMap=/Game/Maps/L_Ease\n");
		FEngineTestHarness::FOptions O;
		O.ProjectDir = Project.Dir().c_str();
		Harness = std::make_unique<FEngineTestHarness>(O);
		ASSERT_NE(Harness->GetWorld(), nullptr);
	}
	void TearDown() override
	{
		// The engine goes down first, while the hook and the project directory it ran with are
		// still in place.
		Harness.reset();
		FAssetLoader::CodePackageHook = PreviousLoader;
	}
	FTestTempDir Project;
	std::unique_ptr<FEngineTestHarness> Harness;
	std::function<UObject*(const FString&)> PreviousLoader;
};

TEST_F(FunctionLibraryWithEngine, WaitForShaderCompilationRequestsTheViewportWorldsShadersThenWaits)
{
	UWorld* Seen = nullptr;
	int32 Mode = -1;
	UMaterialInterface::OnSubmitJobsForWorld() = [&](UWorld* W, EMaterialShaderPrecompileMode M) { Seen = W; Mode = (int32)M; };
	FTraceNames Trace;
	UquilvaneBpFunctionLibrary::WaitForShaderCompilation();
	// The hook writes to locals of this test, so it is cleared straight after the call.
	UMaterialInterface::OnSubmitJobsForWorld() = nullptr;
	EXPECT_EQ(Seen, Harness->GetWorld());
	EXPECT_EQ(Mode, 1);
	EXPECT_EQ(Trace.Names, (TArray<FString>{"ShaderCompileRequested", "CompilationFinished"}));
}

TEST(FunctionLibrary, WaitForShaderCompilationWithoutAnEngineOnlyWaits)
{
	// This depends on any engine booted by an earlier test being gone, since a live one could give
	// the function a world to request shaders for.
	ASSERT_EQ(GEngine, nullptr);
	FTraceNames Trace;
	UquilvaneBpFunctionLibrary::WaitForShaderCompilation();
	EXPECT_EQ(Trace.Names, (TArray<FString>{"CompilationFinished"}));
}
}
