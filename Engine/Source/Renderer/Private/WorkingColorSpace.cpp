#include "ColorManagement/WorkingColorSpace.h"

IMPLEMENT_GLOBAL_SHADER_PARAMETER_STRUCT(FWorkingColorSpaceShaderParameters, "WorkingColorSpace");

namespace
{
using FMat3 = double[3][3];

void Multiply(const FMat3& A, const FMat3& B, FMat3& Out)
{
	FMat3 R{};
	for (int I = 0; I < 3; ++I)
		for (int J = 0; J < 3; ++J)
			for (int K = 0; K < 3; ++K) R[I][J] += A[I][K] * B[K][J];
	for (int I = 0; I < 3; ++I)
		for (int J = 0; J < 3; ++J) Out[I][J] = R[I][J];
}

FMatrix44f ToMatrix(const FMat3& M)
{
	FMatrix44f Out;
	for (int I = 0; I < 3; ++I)
		for (int J = 0; J < 3; ++J) Out.M[I][J] = (float)M[I][J];
	return Out;
}

// IEC 61966-2-1 (sRGB, D65).
constexpr FMat3 SRGBToXYZ = {{0.4123907993, 0.3575843394, 0.1804807884}, {0.2126390059, 0.7151686788, 0.0721923154}, {0.0193308187, 0.1191947798, 0.9505321522}};
constexpr FMat3 XYZToSRGB = {{3.2409699419, -1.5373831776, -0.4986107603}, {-0.9692436363, 1.8759675015, 0.0415550574}, {0.0556300797, -0.2039769589, 1.0569715142}};
// SMPTE ST 2065-1 (AP0) and S-2014-004 (AP1), D60 white.
constexpr FMat3 AP1ToXYZ = {{0.6624541811, 0.1340042065, 0.1561876870}, {0.2722287168, 0.6740817658, 0.0536895174}, {-0.0055746495, 0.0040607335, 1.0103391003}};
constexpr FMat3 XYZToAP1 = {{1.6410233797, -0.3248032942, -0.2364246952}, {-0.6636628587, 1.6153315917, 0.0167563477}, {0.0117218943, -0.0082844420, 0.9883948585}};
constexpr FMat3 XYZToAP0 = {{1.0498110175, 0.0, -0.0000974845}, {-0.4959030231, 1.3733130458, 0.0982400361}, {0.0, 0.0, 0.9912520182}};
// Bradford adaptation between the D65 and D60 whites.
constexpr FMat3 D65ToD60 = {{1.01303, 0.00610531, -0.014971}, {0.00769823, 0.998165, -0.00503203}, {-0.00284131, 0.00468516, 0.924507}};
constexpr FMat3 D60ToD65 = {{0.987224, -0.00611327, 0.0159533}, {-0.00759836, 1.00186, 0.00533002}, {0.00307257, -0.00509595, 1.08168}};
}

FWorkingColorSpaceShaderParameters GetWorkingColorSpaceShaderParameters()
{
	FWorkingColorSpaceShaderParameters P;
	FMat3 ToAP1, FromAP1, ToAP0, Tmp;
	Multiply(D65ToD60, SRGBToXYZ, Tmp);
	Multiply(XYZToAP1, Tmp, ToAP1);
	Multiply(XYZToAP0, Tmp, ToAP0);
	Multiply(D60ToD65, AP1ToXYZ, Tmp);
	Multiply(XYZToSRGB, Tmp, FromAP1);
	P.ToXYZ = ToMatrix(SRGBToXYZ);
	P.FromXYZ = ToMatrix(XYZToSRGB);
	P.ToAP1 = ToMatrix(ToAP1);
	P.FromAP1 = ToMatrix(FromAP1);
	P.ToAP0 = ToMatrix(ToAP0);
	P.bIsSRGB = 1;
	return P;
}

const TUniformBufferRef<FWorkingColorSpaceShaderParameters>& GetWorkingColorSpaceUniformBuffer()
{
	static const TUniformBufferRef<FWorkingColorSpaceShaderParameters> Buffer =
		TUniformBufferRef<FWorkingColorSpaceShaderParameters>::CreateUniformBufferImmediate(GetWorkingColorSpaceShaderParameters(), UniformBuffer_MultiFrame);
	return Buffer;
}
