/*
 * Maps a set of compile-time shader options to one integer and back, and turns the chosen values
 * into defines. A dimension converts between a value, its zero-based value id and the value of its
 * define; the macros supply a dimension's base class and define name. A domain holds one
 * dimension's value and a tail domain, so each operation handles one dimension and hands the rest
 * to the tail until the empty domain ends the recursion. An id keeps its meaning only while the
 * order and sizes of the dimensions stay the same.
 */
#pragma once
#include "ShaderCore.h"
#include <type_traits>

// Permutation domains: each dimension is a class with its define name,
//
//   class FUseBloomDim : SHADER_PERMUTATION_BOOL("USE_BLOOM");
//   class FQualityDim : SHADER_PERMUTATION_RANGE_INT("QUALITY", 1, 3);   // 1, 2, 3
//   using FPermutationDomain = TShaderPermutationDomain<FUseBloomDim, FQualityDim>;
//
// and a permutation id composes the dimensions with the first varying
// fastest: id = d0 + N0 * (d1 + N1 * (d2 + ...)), so each dimension's weight
// is the product of the sizes of the dimensions before it.

struct FShaderPermutationBool
{
	using Type = bool;
	static constexpr int32 PermutationCount = 2;
	static constexpr bool IsMultiDimensional = false;
	static int32 ToDimensionValueId(Type Value) { return Value ? 1 : 0; }
	static bool ToDefineValue(Type Value) { return Value; }
	static Type FromDimensionValueId(int32 Id)
	{
		checkf(Id == 0 || Id == 1, "bool dimension value id %d", Id);
		return Id == 1;
	}
};

// A run of consecutive values starting at TFirstValue. Ids are zero-based whatever the first value
// is: with a size of 3 and a first value of 1, the value 3 has id 2 and id 0 gives back 1.
template <typename TType, int32 TDimensionSize, int32 TFirstValue = 0>
struct TShaderPermutationInt
{
	using Type = TType;
	// The domain divides by this count and takes remainders with it, so zero must not get through.
	static_assert(TDimensionSize > 0, "a dimension needs at least one value");
	static constexpr int32 PermutationCount = TDimensionSize;
	static constexpr bool IsMultiDimensional = false;
	static constexpr int32 MinValue = TFirstValue;
	static constexpr int32 MaxValue = TFirstValue + TDimensionSize - 1;
	static int32 ToDimensionValueId(Type Value)
	{
		const int32 Id = static_cast<int32>(Value) - TFirstValue;
		checkf(Id >= 0 && Id < PermutationCount, "value %d outside [%d, %d]", static_cast<int32>(Value), MinValue, MaxValue);
		return Id;
	}
	static int32 ToDefineValue(Type Value) { return static_cast<int32>(Value); }
	static Type FromDimensionValueId(int32 Id)
	{
		checkf(Id >= 0 && Id < PermutationCount, "dimension value id %d outside [0, %d)", Id, PermutationCount);
		return static_cast<Type>(Id + TFirstValue);
	}
};

// A dimension over a listed set of integers, in the order given.
template <int32... Values>
struct TShaderPermutationSparseInt
{
	using Type = int32;
	static constexpr int32 PermutationCount = (int32)sizeof...(Values);
	static constexpr bool IsMultiDimensional = false;
	static int32 ToDimensionValueId(Type Value)
	{
		const int32 List[] = {Values...};
		// The id is the position in the list, so <1, 4, 8> gives 4 the id 1. Reordering the list
		// renumbers the permutations. A value listed twice resolves to its first position.
		for (int32 I = 0; I < PermutationCount; ++I)
			if (List[I] == Value) return I;
		checkf(false, "value %d is not one of the dimension's", Value);
		return 0;
	}
	static int32 ToDefineValue(Type Value) { return Value; }
	static Type FromDimensionValueId(int32 Id)
	{
		const int32 List[] = {Values...};
		checkf(Id >= 0 && Id < PermutationCount, "dimension value id %d", Id);
		return List[Id];
	}
};

// Expands to the base clause and the whole class body, so the user writes only the class name
// before it and the semicolon after it. Each use makes a distinct class, which is how Set and Get
// tell apart two dimensions that share a base.
#define SHADER_PERMUTATION_BOOL(InDefineName) \
	public FShaderPermutationBool \
	{ \
	public: \
		static constexpr const TCHAR* DefineName = TEXT(InDefineName); \
	}
#define SHADER_PERMUTATION_INT(InDefineName, Count) \
	public TShaderPermutationInt<int32, Count> \
	{ \
	public: \
		static constexpr const TCHAR* DefineName = TEXT(InDefineName); \
	}
// The last argument is a count, not the highest value: a start of 2 with a count of 3 gives 2, 3
// and 4.
#define SHADER_PERMUTATION_RANGE_INT(InDefineName, Start, Count) \
	public TShaderPermutationInt<int32, Count, Start> \
	{ \
	public: \
		static constexpr const TCHAR* DefineName = TEXT(InDefineName); \
	}
#define SHADER_PERMUTATION_SPARSE_INT(InDefineName, ...) \
	public TShaderPermutationSparseInt<__VA_ARGS__> \
	{ \
	public: \
		static constexpr const TCHAR* DefineName = TEXT(InDefineName); \
	}
// Count may be an enumerator, as it is cast to int32. The enumerators in use must run from 0 to
// Count - 1 without gaps, and the define receives the enumerator's integer value.
#define SHADER_PERMUTATION_ENUM_CLASS(InDefineName, EnumName, Count) \
	public TShaderPermutationInt<EnumName, static_cast<int32>(Count)> \
	{ \
	public: \
		static constexpr const TCHAR* DefineName = TEXT(InDefineName); \
	}

template <typename... Ts>
struct TShaderPermutationDomain;

// The end of the recursion. Its count of 1 leaves the product of the sizes unchanged, and its only
// valid id is 0.
template <>
struct TShaderPermutationDomain<>
{
	static constexpr bool IsMultiDimensional = true;
	static constexpr int32 PermutationCount = 1;

	TShaderPermutationDomain() = default;
	explicit TShaderPermutationDomain(int32 PermutationId)
	{
		checkf(PermutationId == 0, "permutation id %d of an empty domain", PermutationId);
	}
	template <typename DimensionToSet>
	void Set(typename DimensionToSet::Type)
	{
		// The condition depends on the template parameter, so it fails only when this body is
		// instantiated, which happens once no dimension of the domain has matched.
		static_assert(sizeof(DimensionToSet) == 0, "the dimension is not in this permutation domain");
	}
	template <typename DimensionToGet>
	typename DimensionToGet::Type Get() const
	{
		static_assert(sizeof(DimensionToGet) == 0, "the dimension is not in this permutation domain");
		return {};
	}
	void ModifyCompilationEnvironment(FShaderCompilerEnvironment&) const {}
	int32 ToDimensionValueId() const { return 0; }
	static TShaderPermutationDomain FromDimensionValueId(int32 PermutationId) { return TShaderPermutationDomain(PermutationId); }
	bool operator==(const TShaderPermutationDomain&) const { return true; }
};

template <typename TDimension, typename... Ts>
struct TShaderPermutationDomain<TDimension, Ts...>
{
	using Super = TShaderPermutationDomain<Ts...>;
	static constexpr bool IsMultiDimensional = true;
	static constexpr int32 PermutationCount = TDimension::PermutationCount * Super::PermutationCount;

	// Starts from value id 0 in each dimension, which is not always the value 0: a range from 1 to
	// 3 starts at 1.
	TShaderPermutationDomain() : DimensionValue(TDimension::FromDimensionValueId(0)) {}
	// Peels off this dimension with the remainder and passes the quotient on. With a bool followed
	// by a range from 1 to 3, id 5 gives 5 % 2 = 1, so true, and 5 / 2 = 2, so the value 3. The
	// members are built before the body runs, so an id that is too large trips the empty domain's
	// check first.
	explicit TShaderPermutationDomain(int32 PermutationId)
		: DimensionValue(TDimension::FromDimensionValueId(PermutationId % TDimension::PermutationCount)),
		  Tail(PermutationId / TDimension::PermutationCount)
	{
		checkf(PermutationId >= 0 && PermutationId < PermutationCount, "permutation id %d outside [0, %d)", PermutationId, PermutationCount);
	}

	template <typename DimensionToSet>
	void Set(typename DimensionToSet::Type Value)
	{
		// The branch must be resolved at compile time: an ordinary if would also instantiate the
		// tail's Set, and the empty domain's assertion would then reject dimensions that do exist.
		// If a dimension is listed twice, only the first is reached.
		if constexpr (std::is_same_v<DimensionToSet, TDimension>) DimensionValue = Value;
		else Tail.template Set<DimensionToSet>(Value);
	}
	template <typename DimensionToGet>
	typename DimensionToGet::Type Get() const
	{
		if constexpr (std::is_same_v<DimensionToGet, TDimension>) return DimensionValue;
		else return Tail.template Get<DimensionToGet>();
	}

	// Sets each dimension's define to its value.
	void ModifyCompilationEnvironment(FShaderCompilerEnvironment& OutEnvironment) const
	{
		OutEnvironment.SetDefine(TDimension::DefineName, TDimension::ToDefineValue(DimensionValue));
		Tail.ModifyCompilationEnvironment(OutEnvironment);
	}
	int32 ToDimensionValueId() const
	{
		// The inverse of the constructor: true and 3 in the example there give 1 + 2 * 2 = 5. A
		// value outside its dimension is caught here by the dimension's check, as Set stores it
		// unchecked.
		return TDimension::ToDimensionValueId(DimensionValue) + TDimension::PermutationCount * Tail.ToDimensionValueId();
	}
	static TShaderPermutationDomain FromDimensionValueId(int32 PermutationId) { return TShaderPermutationDomain(PermutationId); }
	bool operator==(const TShaderPermutationDomain& Other) const { return DimensionValue == Other.DimensionValue && Tail == Other.Tail; }
	bool operator!=(const TShaderPermutationDomain& Other) const { return !(*this == Other); }

private:
	typename TDimension::Type DimensionValue;
	Super Tail;
};

using FShaderPermutationNone = TShaderPermutationDomain<>;
