/*
 * Hands parameter values to a shader through a command list, either as a whole structure using the
 * shader's bindings or as one uniform buffer laid out on the spot; a further helper gets a sampler
 * from the current Vulkan device.
 */
#include "ShaderParameterStruct.h"
#include "RHIStaticStates.h"
#include "VulkanDevice.h"

void SetShaderParameters(FRHICommandList& RHICmdList, const FShader* Shader, const FShaderParametersMetadata* Metadata, const void* Parameters)
{
	if (!Shader || !Shader->GetRHIShader())
	{
		UE_LOG(LogRHI, Error, "SetShaderParameters without a shader");
		return;
	}
	const FShaderParameterBindings& Bindings = Shader->GetBindings();
	// The same metadata object is required, not a similar one: the bindings hold byte offsets into
	// one particular structure, and Write can't tell if it is given another.
	if (Bindings.GetRootStruct() != Metadata)
	{
		UE_LOG(LogRHI, Error, "SetShaderParameters: %s takes %s, not %s", Shader->GetType() ? Shader->GetType()->GetName() : "the shader",
		       Bindings.GetRootStruct() ? Bindings.GetRootStruct()->GetStructTypeName() : "no parameters",
		       Metadata ? Metadata->GetStructTypeName() : "(null)");
		return;
	}
	FRHIShaderParameters Out;
	Bindings.Write(Parameters, Shader->GetRHIShader()->GetReflection(), Out);
	RHICmdList.SetShaderParameters(Shader->GetRHIShader().Get(), Out);
}

void SetUniformBufferParameterImmediate(FRHICommandList& RHICmdList, FRHIShader* Shader, const FShaderParametersMetadata* Metadata, const void* Contents)
{
	if (!Shader || !Metadata) return;
	const FString BufferName(Metadata->GetShaderVariableName());
	for (const FShaderUniformBufferLayout& UB : Shader->GetReflection().UniformBuffers)
	{
		if (UB.Name != BufferName) continue;
		TArray<uint8> Bytes;
		// Bytes no constant matches are sent as zero, since the layout step clears the buffer
		// first.
		FShaderParameterBindings::LayoutUniformBuffer(*Metadata, Contents, UB, Shader->GetDebugName(), Bytes);
		FRHIShaderParameters P;
		P.SetUniformBufferContents(UB.Name, std::move(Bytes));
		RHICmdList.SetShaderParameters(Shader, P);
		return;
	}
}

FRHISamplerState* GetSamplerStateForCurrentDevice(const FSamplerStateInitializerRHI& Initializer)
{
	FVulkanDevice* Device = FVulkanDevice::GetCurrent();
	// Callers have to handle null, the result when there is no current device.
	return Device ? Device->GetSamplerState(Initializer) : nullptr;
}
