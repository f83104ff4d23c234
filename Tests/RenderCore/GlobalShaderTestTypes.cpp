/*
 * Ties the test shader types to their source path, entry point and stage, and the uniform structs
 * to their shader-side names.
 */
#include "GlobalShaderTestTypes.h"

IMPLEMENT_GLOBAL_SHADER_PARAMETER_STRUCT(FBindingTestUniforms, "BindingTest");
IMPLEMENT_GLOBAL_SHADER_PARAMETER_STRUCT(FBindingTestRefUniforms, "BindingTestRef");

IMPLEMENT_GLOBAL_SHADER(FBindingsCS, "/Test/GlobalShaderTests.usf", "BindingsCS", SF_Compute);
// This path leaves off the .usf that the others carry, so it relies on both spellings being
// accepted.
IMPLEMENT_GLOBAL_SHADER(FPermutedCS, "/Test/GlobalShaderTests", "PermutedCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FWriteCS, "/Test/GlobalShaderTests.usf", "WriteCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FAccumulateCS, "/Test/GlobalShaderTests.usf", "AccumulateCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FReadPS, "/Test/GlobalShaderTests.usf", "ReadPS", SF_Pixel);
IMPLEMENT_GLOBAL_SHADER(FUVPS, "/Test/GlobalShaderTests.usf", "UVPS", SF_Pixel);
IMPLEMENT_GLOBAL_SHADER(FSlicePS, "/Test/GlobalShaderTests.usf", "SlicePS", SF_Pixel);
