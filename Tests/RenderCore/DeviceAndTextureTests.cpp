#include "RenderCoreTestFixture.h"
#include <fstream>
#include <random>
#include <unistd.h>

TEST_F(FRenderCoreTest, DeviceHasTheFeaturesTheLayerNeeds)
{
	EXPECT_TRUE(Device->GetPushDescriptorFunction() != nullptr);
	EXPECT_GE(Device->GetProperties().apiVersion, VK_API_VERSION_1_3);
	EXPECT_TRUE(Device->SupportsTimestamps());
	EXPECT_NE(Device->GetQueue(), VK_NULL_HANDLE);
}

// Every format and shape goes up and comes back bit for bit.
TEST_F(FRenderCoreTest, TextureUploadAndReadbackRoundTrip)
{
	struct FCase { ETextureDimension Dim; EPixelFormat Format; ETextureCreateFlags Extra; };
	const ETextureCreateFlags UAV = ETextureCreateFlags::UAV;
	const FCase Cases[] = {
		{ETextureDimension::Texture2D, PF_FloatRGBA, UAV},
		{ETextureDimension::Texture2D, PF_A32B32G32R32F, UAV},
		{ETextureDimension::Texture2D, PF_R8G8B8A8, UAV},
		{ETextureDimension::Texture2D, PF_R8G8B8A8, UAV | ETextureCreateFlags::SRGB},
		{ETextureDimension::Texture2D, PF_A2B10G10R10, UAV},
		{ETextureDimension::Texture2D, PF_R16F, UAV},
		{ETextureDimension::Texture2D, PF_R32_FLOAT, UAV},
		{ETextureDimension::Texture2D, PF_G8, UAV},
		{ETextureDimension::Texture2DArray, PF_FloatRGBA, UAV},
		{ETextureDimension::Texture2DArray, PF_G8, ETextureCreateFlags::RenderTargetable},
		{ETextureDimension::Texture3D, PF_FloatRGBA, UAV | ETextureCreateFlags::RenderTargetable},
		{ETextureDimension::Texture3D, PF_A2B10G10R10, UAV},
	};
	std::mt19937 Random(1234);
	for (const FCase& C : Cases)
	{
		FRHITextureDesc Desc = C.Dim == ETextureDimension::Texture3D ? FRHITextureDesc::Create3D(7, 5, 3, C.Format, ETextureCreateFlags::ShaderResource | C.Extra)
			: C.Dim == ETextureDimension::Texture2DArray ? FRHITextureDesc::Create2DArray(7, 5, 4, C.Format, ETextureCreateFlags::ShaderResource | C.Extra)
			: FRHITextureDesc::Create2D(13, 9, C.Format, ETextureCreateFlags::ShaderResource | C.Extra);
		SCOPED_TRACE(testing::Message() << GetPixelFormatString(C.Format) << " dimension " << (int)C.Dim << " flags " << (uint32)C.Extra);
		FTextureRHIRef Texture = Device->CreateTexture(Desc);
		ASSERT_TRUE(Texture);
		std::vector<uint8> Data(Desc.GetPackedSizeBytes());
		for (uint8& B : Data) B = (uint8)Random();
		ASSERT_TRUE(Device->UploadTexture(Texture.Get(), Data.data(), Data.size()));
		TArray<uint8> Back = Device->ReadbackTexture(Texture.Get());
		ASSERT_EQ(Back.size(), Data.size());
		EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Back.begin()));
	}
}

TEST_F(FRenderCoreTest, BadTextureAndUploadAreRefused)
{
	EXPECT_FALSE(Device->CreateTexture(FRHITextureDesc::Create2D(0, 4, PF_FloatRGBA, ETextureCreateFlags::ShaderResource)));
	EXPECT_FALSE(Device->CreateTexture(FRHITextureDesc::Create2D(4, 4, PF_Unknown, ETextureCreateFlags::ShaderResource)));
	FTextureRHIRef Texture = Device->CreateTexture(FRHITextureDesc::Create2D(4, 4, PF_G8, ETextureCreateFlags::ShaderResource));
	ASSERT_TRUE(Texture);
	const uint8 Short[3] = {};
	EXPECT_FALSE(Device->UploadTexture(Texture.Get(), Short, sizeof(Short)));
}

// The hook sees what the layer reports: here a sampler with anisotropy that the
// device was not created for.
TEST_F(FRenderCoreTest, ValidationMessagesReachTheHookAndTheLog)
{
	bExpectValidationMessages = true;
	std::vector<std::string> Lines;
	const int32 Listener = FLog::AddListener([&](const FLogLine& L)
	{
		if (std::string(L.Category) == "LogVulkan") Lines.push_back(L.Message);
	});
	const int32 Before = FVulkanDevice::GetValidationMessageCount();
	VkSamplerCreateInfo Info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
	Info.anisotropyEnable = VK_TRUE;
	Info.maxAnisotropy = 4.0f;
	VkSampler Sampler = VK_NULL_HANDLE;
	vkCreateSampler(Device->GetDevice(), &Info, nullptr, &Sampler);
	if (Sampler) vkDestroySampler(Device->GetDevice(), Sampler, nullptr);
	FLog::RemoveListener(Listener);
	EXPECT_GT(FVulkanDevice::GetValidationMessageCount(), Before);
	ASSERT_GE(NumValidationMessages(), 1);
	EXPECT_NE(Messages[0].MessageIdName.Find("anisotropy"), INDEX_NONE) << *Messages[0].MessageIdName;
	ASSERT_FALSE(Lines.empty());
	EXPECT_NE(Lines[0].find("Validation"), std::string::npos);
}

TEST_F(FRenderCoreTest, PipelineCacheIsSavedAndLoaded)
{
	const std::string CachePath = (TempDir / "Saved" / "Pipelines.bin").string();
	for (int32 Run = 0; Run < 2; ++Run)
	{
		Device.reset();
		FVulkanDeviceCreateInfo Info;
		Info.bValidation = true;
		Info.PipelineCachePath = CachePath;
		Device = FVulkanDevice::Create(Info);
		ASSERT_TRUE(Device);
		FShaderRHIRef Shader = CompileShader("/Test/Pattern.usf", "PatternCS", SF_Compute);
		ASSERT_TRUE(Shader);
		EXPECT_TRUE(Device->GetComputePipelineState(Shader.Get()));
		Shader.Reset();
		Device.reset();
		EXPECT_TRUE(std::filesystem::exists(CachePath));
		EXPECT_GT(std::filesystem::file_size(CachePath), 0u);
	}
}
