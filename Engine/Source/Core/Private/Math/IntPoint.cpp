/*
 * Defines the shared FIntPoint constants, along with a text form and a hash that both cover X and
 * Y.
 */
#include "Math/IntPoint.h"
#include "Templates/TypeHash.h"
#include "Containers/String.h"

const FIntPoint FIntPoint::ZeroValue(0, 0);
const FIntPoint FIntPoint::NoneValue(INDEX_NONE, INDEX_NONE);

FString FIntPoint::ToString() const
{
	return FString::Printf("X=%d Y=%d", X, Y);
}

uint32 GetTypeHash(const FIntPoint& P)
{
	return HashCombine(GetTypeHash(P.X), GetTypeHash(P.Y));
}
