/*
 * Checks the two abstract settings bases and the container, category and section names their
 * subclasses report. One subclass overrides nothing and shows the defaults, while the other
 * replaces two of the names. The tests read class default objects and need no content on disk.
 */
#include <gtest/gtest.h>
#include "Engine/DeveloperSettingsBackedByCVars.h"

namespace
{
class UPlainTestSettings : public UDeveloperSettingsBackedByCVars
{
	DECLARE_UCLASS(UPlainTestSettings, UDeveloperSettingsBackedByCVars)
};

// Overrides category and section but leaves the container to the base, so the test can tell
// replaced names from inherited ones.
class UPlacedTestSettings : public UDeveloperSettingsBackedByCVars
{
	DECLARE_UCLASS(UPlacedTestSettings, UDeveloperSettingsBackedByCVars)
public:
	FName GetCategoryName() const override { return FName("Plugins"); }
	FName GetSectionName() const override { return FName("Placed"); }
};
}

IMPLEMENT_UCLASS(UPlainTestSettings, "/Script/AssetTests", CLASS_Config | CLASS_DefaultConfig, "Game")
{
}
IMPLEMENT_UCLASS(UPlacedTestSettings, "/Script/AssetTests", CLASS_Config | CLASS_DefaultConfig, "Game")
{
}

TEST(DeveloperSettings, BasesAreAbstractAndAnswerWhereSettingsAreListed)
{
	EXPECT_TRUE(UDeveloperSettings::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
	EXPECT_TRUE(UDeveloperSettingsBackedByCVars::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
	EXPECT_EQ(UDeveloperSettingsBackedByCVars::StaticClass()->GetSuperClass(), UDeveloperSettings::StaticClass());
	EXPECT_EQ(UDeveloperSettings::StaticClass()->GetPathName(), "/Script/DeveloperSettings.DeveloperSettings");
	// An abstract class cannot be instanced; the request yields null.
	EXPECT_EQ(NewObject<UDeveloperSettings>(), nullptr);

	// The abstract flag is not passed on; the defaults come from the class.
	EXPECT_FALSE(UPlainTestSettings::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
	const UPlainTestSettings* Plain = GetDefault<UPlainTestSettings>();
	ASSERT_NE(Plain, nullptr);
	EXPECT_EQ(Plain->GetContainerName(), FName("Project"));
	// Equal to the config name passed to IMPLEMENT_UCLASS above.
	EXPECT_EQ(Plain->GetCategoryName(), FName("Game"));
	// The class name without its U prefix.
	EXPECT_EQ(Plain->GetSectionName(), FName("PlainTestSettings"));

	// Held through the base type, so the overrides have to be reached by virtual dispatch.
	const UDeveloperSettings* Placed = GetDefault<UPlacedTestSettings>();
	EXPECT_EQ(Placed->GetContainerName(), FName("Project"));
	EXPECT_EQ(Placed->GetCategoryName(), FName("Plugins"));
	EXPECT_EQ(Placed->GetSectionName(), FName("Placed"));
}
