/*
 * Points the engine at the project, starts the asset loader and loads an input action and a
 * mapping context by object path, then checks that they belong together.
 */
#include <gtest/gtest.h>
#include "Engine/AssetLoader.h"
#include "InputMappingContext.h"
#include "Misc/Paths.h"
#include "UObject/UObjectGlobals.h"

// The framework's two input assets load from the plug-in's content.
TEST(InputAssets, FrameworkEscapeAssetsLoadFromThePluginContent)
{
	FPaths::SetProjectFilePath(FPaths::Combine(BF_SOURCE_ROOT, "brinefold.uproject"));
	FAssetLoader::Startup();
	UInputAction* Action = LoadObject<UInputAction>(nullptr, TEXT("/quilvane/Input/IA_quilvane_escdemo.IA_quilvane_escdemo"));
	UInputMappingContext* Context = LoadObject<UInputMappingContext>(nullptr, TEXT("/quilvane/Input/IMC_quilvane.IMC_quilvane"));
	ASSERT_NE(Action, nullptr);
	ASSERT_NE(Context, nullptr);
	ASSERT_EQ(Context->GetMappings().Num(), 1);
	// The mapping must hold the very object loaded above, since pointers are compared.
	EXPECT_EQ(Context->GetMappings()[0].Action.Get(), Action);
	EXPECT_EQ(Context->GetMappings()[0].Key, EKeys::Escape);
}
