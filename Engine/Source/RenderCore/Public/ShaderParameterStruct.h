#pragma once
#include "RHICommandList.h"
#include "Shader.h"

// Binding parameter structures to shaders on a command list.

// Writes a shader's parameters: constants at the offsets its reflection gives
// for their names, uniform buffers of global structures by their variable
// names, and its resources. Parameters must be of the shader's own structure
// (logged and ignored otherwise). The shader's stage must belong to the
// pipeline set on the list.
RENDERCORE_API void SetShaderParameters(FRHICommandList& RHICmdList, const FShader* Shader, const FShaderParametersMetadata* Metadata,
                                        const void* Parameters);

template <typename TShaderClass, typename TParameters>
void SetShaderParameters(FRHICommandList& RHICmdList, const TShaderRef<TShaderClass>& Shader, const TParameters& Parameters)
{
	SetShaderParameters(RHICmdList, Shader.GetShader(), TParameters::FTypeInfo::GetStructMetadata(), &Parameters);
}
template <typename TShaderClass, typename TParameters>
void SetShaderParameters(FRHICommandList& RHICmdList, const TShaderRef<TShaderClass>& Shader, FRHIShader* ShaderRHI, const TParameters& Parameters)
{
	checkf(!ShaderRHI || ShaderRHI == Shader.GetRHIShaderBase(), "the RHI shader is not the shader's own");
	SetShaderParameters(RHICmdList, Shader, Parameters);
}

// Fills one uniform buffer of a global structure on a shader, laid out by the
// shader's reflection of the buffer of the structure's variable name; nothing
// when the shader does not use it.
RENDERCORE_API void SetUniformBufferParameterImmediate(FRHICommandList& RHICmdList, FRHIShader* Shader, const FShaderParametersMetadata* Metadata,
                                                       const void* Contents);
template <typename TBufferStruct>
void SetUniformBufferParameterImmediate(FRHICommandList& RHICmdList, FRHIShader* Shader, const TBufferStruct& Contents)
{
	SetUniformBufferParameterImmediate(RHICmdList, Shader, TBufferStruct::FTypeInfo::GetStructMetadata(), &Contents);
}

// Nulls the graph resources of Parameters that the compiled shader does not bind.
template <typename TShaderClass, typename TParameters>
void ClearUnusedGraphResources(const TShaderRef<TShaderClass>& Shader, TParameters* Parameters)
{
	if (Shader.IsValid() && Shader->GetBindings().GetRootStruct() == TParameters::FTypeInfo::GetStructMetadata())
		Shader->GetBindings().ClearUnusedGraphResources(Parameters);
}
