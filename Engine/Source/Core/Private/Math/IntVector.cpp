/*
 * Defines the shared FIntVector constants, along with a text form and a hash that folds in X, Y,
 * then Z.
 */
#include "Math/IntVector.h"
#include "Templates/TypeHash.h"
#include "Containers/String.h"

const FIntVector FIntVector::ZeroValue(0, 0, 0);
const FIntVector FIntVector::NoneValue(INDEX_NONE, INDEX_NONE, INDEX_NONE);

FString FIntVector::ToString() const
{
	return FString::Printf("X=%d Y=%d Z=%d", X, Y, Z);
}

uint32 GetTypeHash(const FIntVector& V)
{
	return HashCombine(HashCombine(GetTypeHash(V.X), GetTypeHash(V.Y)), GetTypeHash(V.Z));
}
