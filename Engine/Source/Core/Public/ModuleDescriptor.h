#pragma once
#include "Containers/String.h"
#include "UObject/NameTypes.h"

// When during start-up a module is loaded.
namespace ELoadingPhase
{
	enum Type : uint8 { EarliestPossible, PostConfigInit, PreDefault, Default, PostDefault, PostEngineInit, None, Max };
	const TCHAR* ToString(Type Phase);
	// Case-insensitive; Max when the text names no phase.
	Type FromString(const FString& Text);
}

// Which kinds of program load a module.
namespace EHostType
{
	enum Type : uint8 { Runtime, RuntimeNoCommandlet, RuntimeAndProgram, CookedOnly, UncookedOnly, Developer, DeveloperTool,
	                    Editor, EditorNoCommandlet, EditorAndProgram, Program, ServerOnly, ClientOnly, ClientOnlyNoCommandlet, Max };
	const TCHAR* ToString(Type Host);
	Type FromString(const FString& Text);
}

// One entry of a descriptor's "Modules" list.
struct FModuleDescriptor
{
	FName Name;
	EHostType::Type Type = EHostType::Runtime;
	ELoadingPhase::Type LoadingPhase = ELoadingPhase::Default;

	// This program is a cooked game client: editor, server and program-only modules are left out.
	bool IsLoadedInCurrentConfiguration() const;
};

// One entry of a descriptor's "Plugins" list.
struct FPluginReferenceDescriptor
{
	FString Name;
	bool bEnabled = true;
};
