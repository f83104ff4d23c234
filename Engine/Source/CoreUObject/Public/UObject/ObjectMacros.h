/*
 * Defines the bit flags of objects, classes, properties, functions and structures, together with
 * the operators that combine them. Each set is an enum of fixed width followed by
 * ENUM_CLASS_FLAGS, so that a combination keeps the enum's type and can be stored in a flags field
 * without a cast. The reflection records and UObject hold these values and test them by masking.
 * The declaration markers at the end carry no information into the program, so a flag written in
 * one of them has no effect by itself.
 */
#pragma once
#include "HAL/Platform.h"

// Use it after the enum, at namespace scope. The operators go through uint64 so that one macro
// serves both the 32-bit and the 64-bit sets; for a 32-bit set the upper half produced by ~ is cut
// off again by the cast back. A result may be a mix of bits that has no enumerator of its own.
#define ENUM_CLASS_FLAGS(E) \
	inline constexpr E operator|(E A, E B) { return (E)((uint64)A | (uint64)B); } \
	inline constexpr E operator&(E A, E B) { return (E)((uint64)A & (uint64)B); } \
	inline constexpr E operator~(E A) { return (E)~(uint64)A; } \
	inline E& operator|=(E& A, E B) { return A = A | B; } \
	inline E& operator&=(E& A, E B) { return A = A & B; } \
	inline constexpr bool operator!(E A) { return !(uint64)A; }

// RF_ClassDefaultObject and RF_ArchetypeObject both make UObject::IsTemplate true.
// RF_MirroredGarbage and RF_BeginDestroyed each make IsValid false, although the pointer itself is
// still set.
enum EObjectFlags : uint32
{
	RF_NoFlags = 0,
	RF_Public = 1u << 0,
	RF_Standalone = 1u << 1,
	RF_Transactional = 1u << 3,
	RF_ClassDefaultObject = 1u << 4,
	RF_ArchetypeObject = 1u << 5,
	RF_Transient = 1u << 6,
	RF_DefaultSubObject = 1u << 7,
	RF_WasLoaded = 1u << 8,
	RF_BeginDestroyed = 1u << 9,
	RF_FinishDestroyed = 1u << 10,
	RF_MirroredGarbage = 1u << 11,
};
ENUM_CLASS_FLAGS(EObjectFlags)

enum EClassFlags : uint32
{
	CLASS_None = 0,
	CLASS_Abstract = 1u << 0,
	CLASS_DefaultConfig = 1u << 1,
	CLASS_Config = 1u << 2,
	CLASS_Transient = 1u << 3,
	CLASS_Native = 1u << 7,
	CLASS_NotPlaceable = 1u << 9,
	CLASS_EditInlineNew = 1u << 12,
	CLASS_HasInstancedReference = 1u << 19,
	CLASS_DefaultToInstanced = 1u << 21,
	CLASS_RequiredAPI = 1u << 22,
	CLASS_GlobalUserConfig = 1u << 25,
	CLASS_Constructed = 1u << 28,
	// Listed out of numeric order. Like CLASS_Native and CLASS_Abstract, it is absent from the
	// CLASS_Inherit mask below, so that mask does not hand it to derived classes.
	CLASS_CompiledFromBlueprint = 1u << 18,
	// Flags a class passes on to the classes derived from it.
	CLASS_Inherit = CLASS_Transient | CLASS_DefaultConfig | CLASS_Config | CLASS_NotPlaceable | CLASS_EditInlineNew
		| CLASS_DefaultToInstanced | CLASS_HasInstancedReference | CLASS_GlobalUserConfig,
};
ENUM_CLASS_FLAGS(EClassFlags)

enum EPropertyFlags : uint64
{
	CPF_None = 0,
	CPF_Edit = 0x1ull,
	CPF_ConstParm = 0x2ull,
	CPF_BlueprintVisible = 0x4ull,
	CPF_ExportObject = 0x8ull,
	CPF_BlueprintReadOnly = 0x10ull,
	CPF_Net = 0x20ull,
	CPF_EditFixedSize = 0x40ull,
	CPF_Parm = 0x80ull,
	CPF_OutParm = 0x100ull,
	CPF_ZeroConstructor = 0x200ull,
	CPF_ReturnParm = 0x400ull,
	CPF_DisableEditOnTemplate = 0x800ull,
	CPF_Transient = 0x2000ull,
	CPF_Config = 0x4000ull,
	CPF_DisableEditOnInstance = 0x10000ull,
	CPF_EditConst = 0x20000ull,
	CPF_GlobalConfig = 0x40000ull,
	CPF_InstancedReference = 0x80000ull,
	CPF_DuplicateTransient = 0x200000ull,
	CPF_SaveGame = 0x1000000ull,
	CPF_NoClear = 0x2000000ull,
	CPF_ReferenceParm = 0x8000000ull,
	CPF_BlueprintAssignable = 0x10000000ull,
	CPF_Deprecated = 0x20000000ull,
	CPF_IsPlainOldData = 0x40000000ull,
	CPF_RepSkip = 0x80000000ull,
	// From here on the values lie above bit 31, which is why this set has a 64-bit base and "ull"
	// constants; keeping it in a uint32 would lose these flags.
	CPF_RepNotify = 0x100000000ull,
	CPF_Interp = 0x200000000ull,
	CPF_NonTransactional = 0x400000000ull,
	CPF_EditorOnly = 0x800000000ull,
	CPF_NoDestructor = 0x1000000000ull,
	CPF_AutoWeak = 0x4000000000ull,
	CPF_ContainsInstancedReference = 0x8000000000ull,
	CPF_AssetRegistrySearchable = 0x10000000000ull,
	CPF_SimpleDisplay = 0x20000000000ull,
	CPF_AdvancedDisplay = 0x40000000000ull,
	CPF_Protected = 0x80000000000ull,
	CPF_BlueprintCallable = 0x100000000000ull,
	CPF_BlueprintAuthorityOnly = 0x200000000000ull,
	CPF_TextExportTransient = 0x400000000000ull,
	CPF_NonPIEDuplicateTransient = 0x800000000000ull,
	CPF_ExposeOnSpawn = 0x1000000000000ull,
	CPF_PersistentInstance = 0x2000000000000ull,
	CPF_UObjectWrapper = 0x4000000000000ull,
	CPF_HasGetValueTypeHash = 0x8000000000000ull,
	CPF_NativeAccessSpecifierPublic = 0x10000000000000ull,
	CPF_NativeAccessSpecifierProtected = 0x20000000000000ull,
	CPF_NativeAccessSpecifierPrivate = 0x40000000000000ull,
	CPF_SkipSerialization = 0x80000000000000ull,
};
ENUM_CLASS_FLAGS(EPropertyFlags)

enum EFunctionFlags : uint32
{
	FUNC_None = 0,
	FUNC_Final = 0x1u,
	FUNC_RequiredAPI = 0x2u,
	FUNC_BlueprintAuthorityOnly = 0x4u,
	FUNC_BlueprintCosmetic = 0x8u,
	FUNC_Net = 0x40u,
	FUNC_NetReliable = 0x80u,
	FUNC_NetRequest = 0x100u,
	FUNC_Exec = 0x200u,
	FUNC_Native = 0x400u,
	FUNC_Event = 0x800u,
	FUNC_NetResponse = 0x1000u,
	FUNC_Static = 0x2000u,
	FUNC_NetMulticast = 0x4000u,
	FUNC_UbergraphFunction = 0x8000u,
	FUNC_MulticastDelegate = 0x10000u,
	FUNC_Public = 0x20000u,
	FUNC_Private = 0x40000u,
	FUNC_Protected = 0x80000u,
	FUNC_Delegate = 0x100000u,
	FUNC_NetServer = 0x200000u,
	FUNC_HasOutParms = 0x400000u,
	FUNC_HasDefaults = 0x800000u,
	FUNC_NetClient = 0x1000000u,
	FUNC_DLLImport = 0x2000000u,
	FUNC_BlueprintCallable = 0x4000000u,
	FUNC_BlueprintEvent = 0x8000000u,
	FUNC_BlueprintPure = 0x10000000u,
	FUNC_EditorOnly = 0x20000000u,
	FUNC_Const = 0x40000000u,
	// Bit 31, the highest a uint32 can hold, so a new flag needs an unused lower bit or a wider
	// base type.
	FUNC_NetValidate = 0x80000000u,
};
ENUM_CLASS_FLAGS(EFunctionFlags)

enum EStructFlags : uint32
{
	STRUCT_NoFlags = 0,
	STRUCT_Native = 0x1u,
	STRUCT_RequiredAPI = 0x200u,
};
ENUM_CLASS_FLAGS(EStructFlags)

// Declarative markers of the engine's headers; our reflection is registered
// explicitly in each source file, so these expand to nothing.
#define UCLASS(...)
#define USTRUCT(...)
#define UENUM(...)
#define UPROPERTY(...)
#define UFUNCTION(...)
#define UMETA(...)
#define UPARAM(...)
#define UINTERFACE(...)
#define GENERATED_BODY()
