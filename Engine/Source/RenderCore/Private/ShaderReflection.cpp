/*
 * Finds reflected members and resources by name with linear scans that return the first match, or
 * null; results point into the reflection's own arrays.
 */
#include "ShaderReflection.h"

const FShaderParameterMember* FShaderUniformBufferLayout::FindMember(const FString& MemberName) const
{
	for (const FShaderParameterMember& M : Members)
		if (M.Name == MemberName) return &M;
	return nullptr;
}

const FShaderResourceBinding* FShaderReflection::FindResource(const FString& Name) const
{
	for (const FShaderResourceBinding& R : Resources)
		if (R.Name == Name) return &R;
	return nullptr;
}

const FShaderParameterMember* FShaderReflection::FindMember(const FString& Name, const FShaderUniformBufferLayout** OutBuffer) const
{
	for (const FShaderUniformBufferLayout& UB : UniformBuffers)
		if (const FShaderParameterMember* M = UB.FindMember(Name))
		{
			// Written only on a hit, so on null the caller's pointer keeps its old value.
			if (OutBuffer) *OutBuffer = &UB;
			return M;
		}
	return nullptr;
}
