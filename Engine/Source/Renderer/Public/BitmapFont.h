#pragma once
#include "CoreMinimal.h"

// The renderer's built-in 5 x 7 pixel font (printable ASCII; lower case is
// drawn as upper case), drawn at whole-pixel scales.
class FBitmapFont
{
public:
	static constexpr int32 GlyphWidth = 5;
	static constexpr int32 GlyphHeight = 7;
	// Columns of a cell: the glyph and one column of space.
	static constexpr int32 Advance = 6;

	// Row bits of a character, bit 4 the leftmost column; a box for unknown characters.
	static const uint8* GetGlyph(char Character);
	// Scale that brings the glyph height nearest FontSize pixels (at least 1).
	static int32 ScaleForFontSize(float FontSize);
};
