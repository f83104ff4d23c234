/*
 * Maps loading phases and host types to and from their text names, and decides which host types
 * load in this program. The name arrays are indexed by enum value, so their order must follow the
 * enums; the static asserts catch a differing count but not a swapped order. Text that matches no
 * name becomes Max, and Max prints as "Unknown".
 */
#include "ModuleDescriptor.h"

namespace
{
const TCHAR* const PhaseNames[] = {"EarliestPossible", "PostConfigInit", "PreDefault", "Default", "PostDefault", "PostEngineInit", "None"};
const TCHAR* const HostNames[] = {"Runtime", "RuntimeNoCommandlet", "RuntimeAndProgram", "CookedOnly", "UncookedOnly", "Developer",
	"DeveloperTool", "Editor", "EditorNoCommandlet", "EditorAndProgram", "Program", "ServerOnly", "ClientOnly", "ClientOnlyNoCommandlet"};
static_assert(UE_ARRAY_COUNT(PhaseNames) == ELoadingPhase::Max);
static_assert(UE_ARRAY_COUNT(HostNames) == EHostType::Max);

template <typename E, size_t N>
E FindByName(const TCHAR* const (&Names)[N], const FString& Text)
{
	for (size_t I = 0; I < N; ++I)
		if (Text.Equals(Names[I], ESearchCase::IgnoreCase)) return (E)I;
	// N equals the enum's Max by the asserts above, so callers can recognise a failed lookup.
	return (E)N;
}
}

const TCHAR* ELoadingPhase::ToString(Type Phase) { return Phase < Max ? PhaseNames[Phase] : "Unknown"; }
ELoadingPhase::Type ELoadingPhase::FromString(const FString& Text) { return FindByName<Type>(PhaseNames, Text); }
const TCHAR* EHostType::ToString(Type Host) { return Host < Max ? HostNames[Host] : "Unknown"; }
EHostType::Type EHostType::FromString(const FString& Text) { return FindByName<Type>(HostNames, Text); }

bool FModuleDescriptor::IsLoadedInCurrentConfiguration() const
{
	switch (Type)
	{
	case EHostType::Runtime:
	case EHostType::RuntimeNoCommandlet:
	case EHostType::RuntimeAndProgram:
	case EHostType::CookedOnly:
	case EHostType::Developer:
	case EHostType::DeveloperTool:
	case EHostType::ClientOnly:
	case EHostType::ClientOnlyNoCommandlet:
		return true;
	// Editor, program, server and uncooked-only types end here, as does Max from an unrecognised
	// name.
	default:
		return false;
	}
}
