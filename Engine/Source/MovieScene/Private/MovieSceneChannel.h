#pragma once
#include "CoreMinimal.h"
#include <algorithm>

// Linear interpolation over keys sorted by frame: the first key's value
// before it, the last key's value after it, each key's value exactly at it.
namespace MovieSceneChannel
{
	inline double Lerp(double A, double B, double Alpha) { return A + (B - A) * Alpha; }
	inline FVector Lerp(const FVector& A, const FVector& B, double Alpha)
	{
		return FVector(Lerp(A.X, B.X, Alpha), Lerp(A.Y, B.Y, Alpha), Lerp(A.Z, B.Z, Alpha));
	}
	inline FRotator Lerp(const FRotator& A, const FRotator& B, double Alpha)
	{
		return FRotator(Lerp(A.Pitch, B.Pitch, Alpha), Lerp(A.Yaw, B.Yaw, Alpha), Lerp(A.Roll, B.Roll, Alpha));
	}
	inline FLinearColor Lerp(const FLinearColor& A, const FLinearColor& B, double Alpha)
	{
		return FLinearColor((float)Lerp(A.R, B.R, Alpha), (float)Lerp(A.G, B.G, Alpha), (float)Lerp(A.B, B.B, Alpha), (float)Lerp(A.A, B.A, Alpha));
	}

	// The two keys around Frame and the blend between them; Keys is not empty.
	template <typename TKey>
	void Locate(const TArray<TKey>& Keys, double Frame, const TKey*& OutA, const TKey*& OutB, double& OutAlpha)
	{
		const auto Next = std::upper_bound(Keys.begin(), Keys.end(), Frame, [](double F, const TKey& K) { return F < (double)K.Frame; });
		if (Next == Keys.begin()) { OutA = OutB = &Keys[0]; OutAlpha = 0.0; return; }
		if (Next == Keys.end()) { OutA = OutB = &Keys.Last(); OutAlpha = 0.0; return; }
		OutA = &*(Next - 1);
		OutB = &*Next;
		OutAlpha = (Frame - (double)OutA->Frame) / (double)(OutB->Frame - OutA->Frame);
	}

	template <typename TKey>
	auto Evaluate(const TArray<TKey>& Keys, double Frame)
	{
		const TKey* A;
		const TKey* B;
		double Alpha;
		Locate(Keys, Frame, A, B, Alpha);
		if (A == B) return A->Value;
		return decltype(A->Value)(Lerp(A->Value, B->Value, Alpha));
	}

	template <typename TKey>
	void SortKeys(TArray<TKey>& Keys)
	{
		std::stable_sort(Keys.begin(), Keys.end(), [](const TKey& A, const TKey& B) { return A.Frame < B.Frame; });
	}
}
