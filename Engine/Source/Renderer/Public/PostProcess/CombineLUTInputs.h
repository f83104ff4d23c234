#pragma once
#include "CoreMinimal.h"
#include "Math/LinearColor.h"
#include "Math/Vector4.h"
#include "TonemapperOutputDevice.h"

// Everything the renderer's colour-grading LUT is made from for a view. The
// kept LUT of a view is rebuilt when these differ from the ones it was made
// from; values compare exactly.
struct FCombineLUTInputs
{
	int32 LUTSize = 0;
	bool bVolume = false;
	bool bCompute = false;
	// Whether the one LUT callback of an extension, not the renderer, renders it.
	bool bFromExtension = false;
	FLinearColor ColorScale = FLinearColor(1, 1, 1, 1);
	FLinearColor OverlayColor = FLinearColor(0, 0, 0, 0);
	FVector4f Grading[20];
	float ColorCorrectionShadowsMax = 0, ColorCorrectionHighlightsMin = 0, ColorCorrectionHighlightsMax = 0;
	float WhiteTemp = 0, WhiteTint = 0;
	uint32 bIsTemperatureWhiteBalance = 1;
	float BlueCorrection = 0, ExpandGamut = 0, ToneCurveAmount = 0;
	float FilmSlope = 0, FilmToe = 0, FilmShoulder = 0, FilmBlackClip = 0, FilmWhiteClip = 0;
	FVector4f MappingPolynomial;
	uint32 OutputDevice = 0, OutputGamut = 0;
	float OutputMaxLuminance = 0;
	FVector4f InverseGamma;
	// "r.HDR.Aces.GamutCompression" clamped to [0, 1]; the ACES outputs use it.
	float ACESGamutCompression = 0;

	bool operator==(const FCombineLUTInputs& O) const;
	bool operator!=(const FCombineLUTInputs& O) const { return !(*this == O); }
};
