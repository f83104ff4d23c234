#pragma once
// Frames the renderer dumps as PNG files (-dumpframes=DIR), read back for
// tests. Suites that include this link libpng.
#include <png.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct FImage
{
	int32_t Width = 0, Height = 0;
	std::vector<uint8_t> Rgba;
};

inline bool ReadPng(const std::string& Path, FImage& Out)
{
	png_image Image{};
	Image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&Image, Path.c_str())) return false;
	Image.format = PNG_FORMAT_RGBA;
	Out.Width = (int32_t)Image.width;
	Out.Height = (int32_t)Image.height;
	Out.Rgba.resize(PNG_IMAGE_SIZE(Image));
	return png_image_finish_read(&Image, nullptr, Out.Rgba.data(), 0, nullptr) != 0;
}

// Variance of the pixels' grey level (0..255): near zero for a blank frame.
inline double Variance(const FImage& I)
{
	double Sum = 0, Sum2 = 0;
	const size_t N = I.Rgba.size() / 4;
	for (size_t P = 0; P < N; ++P)
	{
		const double L = (I.Rgba[P * 4] + I.Rgba[P * 4 + 1] + I.Rgba[P * 4 + 2]) / 3.0;
		Sum += L;
		Sum2 += L * L;
	}
	return Sum2 / N - (Sum / N) * (Sum / N);
}

// Mean absolute difference per channel (0..255) of two frames of one size.
inline double MeanAbsDifference(const FImage& A, const FImage& B)
{
	double D = 0;
	for (size_t I = 0; I < A.Rgba.size(); ++I) D += std::abs((int)A.Rgba[I] - (int)B.Rgba[I]);
	return D / A.Rgba.size();
}
