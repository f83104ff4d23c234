/*
 * Supplies the names under which a settings class is filed: the container is "Project", while
 * category and section fall back to the class's config name and own name when their fields are
 * None.
 */
#include "Engine/DeveloperSettings.h"
#include "Engine/DeveloperSettingsBackedByCVars.h"

IMPLEMENT_UCLASS(UDeveloperSettings, "/Script/DeveloperSettings", CLASS_Abstract, nullptr)
{
}

IMPLEMENT_UCLASS(UDeveloperSettingsBackedByCVars, "/Script/DeveloperSettings", CLASS_Abstract, nullptr)
{
}

FName UDeveloperSettings::GetContainerName() const
{
	static const FName Project("Project");
	return Project;
}

FName UDeveloperSettings::GetCategoryName() const
{
	return CategoryName.IsNone() ? GetClass()->GetConfigName() : CategoryName;
}

FName UDeveloperSettings::GetSectionName() const
{
	return SectionName.IsNone() ? GetClass()->GetFName() : SectionName;
}
