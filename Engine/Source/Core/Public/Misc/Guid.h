#pragma once
#include "HAL/Platform.h"
#include "Containers/String.h"
#include "Templates/TypeHash.h"

// A 128-bit identifier; all zero is the invalid value.
struct FGuid
{
	uint32 A = 0;
	uint32 B = 0;
	uint32 C = 0;
	uint32 D = 0;

	FGuid() = default;
	FGuid(uint32 InA, uint32 InB, uint32 InC, uint32 InD) : A(InA), B(InB), C(InC), D(InD) {}

	// Random (version 4 layout), never the invalid value.
	static FGuid NewGuid();
	// 32 hex digits, or the hyphenated 8-4-4-4-12 form, optionally in braces.
	static bool Parse(const FString& Text, FGuid& OutGuid);

	bool IsValid() const { return (A | B | C | D) != 0; }
	void Invalidate() { A = B = C = D = 0; }
	// 32 upper-case hex digits.
	FString ToString() const;

	friend bool operator==(const FGuid& X, const FGuid& Y) { return X.A == Y.A && X.B == Y.B && X.C == Y.C && X.D == Y.D; }
	friend bool operator!=(const FGuid& X, const FGuid& Y) { return !(X == Y); }
	friend bool operator<(const FGuid& X, const FGuid& Y)
	{
		if (X.A != Y.A) return X.A < Y.A;
		if (X.B != Y.B) return X.B < Y.B;
		if (X.C != Y.C) return X.C < Y.C;
		return X.D < Y.D;
	}
	friend uint32 GetTypeHash(const FGuid& G) { return HashCombine(HashCombine(G.A, G.B), HashCombine(G.C, G.D)); }
};
