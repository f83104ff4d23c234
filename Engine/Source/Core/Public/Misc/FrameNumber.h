/*
 * Wraps a 32-bit frame count in its own type, with integer arithmetic and comparisons working
 * directly on the stored value. The converting constructor is implicit, which lets the operators
 * return plain integer results and lets callers mix in integers, as in Frame + 1. There is no
 * range check, so results must fit in int32.
 */
#pragma once
// A whole frame number at some frame rate.
#include "HAL/Platform.h"

struct FFrameNumber
{
	int32 Value = 0;

	constexpr FFrameNumber() = default;
	constexpr FFrameNumber(int32 InValue) : Value(InValue) {}

	FFrameNumber& operator+=(FFrameNumber R) { Value += R.Value; return *this; }
	FFrameNumber& operator-=(FFrameNumber R) { Value -= R.Value; return *this; }
	FFrameNumber& operator++() { ++Value; return *this; }
	FFrameNumber& operator--() { --Value; return *this; }
	// Returns the value from before the step, unlike the prefix form, which returns the updated
	// object itself.
	FFrameNumber operator++(int) { FFrameNumber Old = *this; ++Value; return Old; }
	FFrameNumber operator--(int) { FFrameNumber Old = *this; --Value; return Old; }

	friend constexpr bool operator==(FFrameNumber A, FFrameNumber B) { return A.Value == B.Value; }
	friend constexpr bool operator!=(FFrameNumber A, FFrameNumber B) { return A.Value != B.Value; }
	friend constexpr bool operator<(FFrameNumber A, FFrameNumber B) { return A.Value < B.Value; }
	friend constexpr bool operator>(FFrameNumber A, FFrameNumber B) { return A.Value > B.Value; }
	friend constexpr bool operator<=(FFrameNumber A, FFrameNumber B) { return A.Value <= B.Value; }
	friend constexpr bool operator>=(FFrameNumber A, FFrameNumber B) { return A.Value >= B.Value; }
	friend constexpr FFrameNumber operator+(FFrameNumber A, FFrameNumber B) { return A.Value + B.Value; }
	friend constexpr FFrameNumber operator-(FFrameNumber A, FFrameNumber B) { return A.Value - B.Value; }
	friend constexpr FFrameNumber operator-(FFrameNumber A) { return -A.Value; }
	friend constexpr FFrameNumber operator*(FFrameNumber A, int32 S) { return A.Value * S; }
	// Integer division truncates toward zero, so frame -7 / 2 is -3 and not the floor, -4. The
	// matching remainder, -7 % 2, is -1. S must not be zero.
	friend constexpr FFrameNumber operator/(FFrameNumber A, int32 S) { return A.Value / S; }
	friend constexpr FFrameNumber operator%(FFrameNumber A, int32 S) { return A.Value % S; }
};

uint32 GetTypeHash(FFrameNumber F);
