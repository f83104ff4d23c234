#pragma once
#include "HAL/Platform.h"

// Names one playing sound of a mixer: a voice slot and the serial of its use,
// so a stale handle never reaches a slot that has been reused.
struct FAudioVoiceHandle
{
	int32 Index = INDEX_NONE;
	uint32 Serial = 0;

	bool IsValid() const { return Index != INDEX_NONE; }
	friend bool operator==(const FAudioVoiceHandle& A, const FAudioVoiceHandle& B) { return A.Index == B.Index && A.Serial == B.Serial; }
};
