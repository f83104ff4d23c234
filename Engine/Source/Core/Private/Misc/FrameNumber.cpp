/*
 * Hashes a frame number by its integer value alone, so equal frames hash alike.
 */
#include "Misc/FrameNumber.h"
#include "Templates/TypeHash.h"

uint32 GetTypeHash(FFrameNumber F)
{
	return GetTypeHash(F.Value);
}
