/*
 * Checks what the device offers, what it accepts or refuses, and what it leaves behind in the log,
 * on disk and in the environment. Tests work on the fixture's Device, except where creation itself
 * is at issue: one test destroys and rebuilds it, another creates more devices beside it. The
 * environment, command line and project path belong to the whole process, so the test that changes
 * them saves them first and puts them back at the end.
 */
#include "RenderCoreTestFixture.h"
#include "Misc/CommandLine.h"
#include "Misc/Paths.h"
#include <fstream>
#include <random>
#include <unistd.h>

TEST_F(FRenderCoreTest, DeviceHasTheFeaturesTheLayerNeeds)
{
	// Push descriptors are an extension to Vulkan 1.3, so the version check below does not cover
	// them.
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
	// The fixed seed gives the same bytes on each run, so a failure can be repeated.
	std::mt19937 Random(1234);
	for (const FCase& C : Cases)
	{
		// The odd sizes make a wrong row pitch visible: a row of 13 PF_G8 texels is 13 bytes, and
		// any padding left in would shift the rows after it. The extents also differ from each
		// other, so swapped axes do not cancel out.
		FRHITextureDesc Desc = C.Dim == ETextureDimension::Texture3D ? FRHITextureDesc::Create3D(7, 5, 3, C.Format, ETextureCreateFlags::ShaderResource | C.Extra)
			: C.Dim == ETextureDimension::Texture2DArray ? FRHITextureDesc::Create2DArray(7, 5, 4, C.Format, ETextureCreateFlags::ShaderResource | C.Extra)
			: FRHITextureDesc::Create2D(13, 9, C.Format, ETextureCreateFlags::ShaderResource | C.Extra);
		SCOPED_TRACE(testing::Message() << GetPixelFormatString(C.Format) << " dimension " << (int)C.Dim << " flags " << (uint32)C.Extra);
		FTextureRHIRef Texture = Device->CreateTexture(Desc);
		ASSERT_TRUE(Texture);
		std::vector<uint8> Data(Desc.GetPackedSizeBytes());
		// In the float formats random bytes can form NaN, which is unequal to itself, so the
		// comparison below is made on bytes and not on floats.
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
	// A 4 by 4 PF_G8 texture packs into 16 bytes. The upload has to be turned down by its size,
	// before a copy would run past the end of these three.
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
	// The count is static and may already be above zero from earlier devices, so only its growth
	// is checked.
	const int32 Before = FVulkanDevice::GetValidationMessageCount();
	VkSamplerCreateInfo Info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
	Info.anisotropyEnable = VK_TRUE;
	Info.maxAnisotropy = 4.0f;
	VkSampler Sampler = VK_NULL_HANDLE;
	vkCreateSampler(Device->GetDevice(), &Info, nullptr, &Sampler);
	// The layer reports the misuse but need not stop the call, so a sampler may exist and has to
	// be destroyed.
	if (Sampler) vkDestroySampler(Device->GetDevice(), Sampler, nullptr);
	// The listener holds a reference to Lines. It is removed before the assertions because a
	// failing ASSERT leaves the test at once, and later log lines would then be written to a dead
	// vector.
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
	// The second run starts with the file the first one left, and must still produce a pipeline
	// from it.
	for (int32 Run = 0; Run < 2; ++Run)
	{
		// The current device goes first, so the new one does not share its lifetime with a device
		// that may use other settings.
		Device.reset();
		FVulkanDeviceCreateInfo Info;
		Info.bValidation = true;
		Info.PipelineCachePath = CachePath;
		Device = FVulkanDevice::Create(Info);
		ASSERT_TRUE(Device);
		FShaderRHIRef Shader = CompileShader("/Test/Pattern.usf", "PatternCS", SF_Compute);
		ASSERT_TRUE(Shader);
		EXPECT_TRUE(Device->GetComputePipelineState(Shader.Get()));
		// The shader is released before the device it was made on. The file is checked only once
		// the device is gone, so saving may happen as late as its destruction. After the last run
		// Device stays null.
		Shader.Reset();
		Device.reset();
		EXPECT_TRUE(std::filesystem::exists(CachePath));
		EXPECT_GT(std::filesystem::file_size(CachePath), 0u);
	}
}

// -vulkanvalidation turns the layer on without the create-info flag; the
// driver's cache goes under the project's Saved/ unless the environment names one.
TEST_F(FRenderCoreTest, CommandLineValidationAndDriverCacheDirectory)
{
	// Copied into strings because a later setenv or unsetenv may invalidate the pointer from
	// getenv. That pointer is null for an unset variable, which std::string must not be given,
	// hence the test first.
	const std::string OldTesting = std::getenv("BF_TESTING") ? std::getenv("BF_TESTING") : "";
	const std::string OldMesa = std::getenv("MESA_SHADER_CACHE_DIR") ? std::getenv("MESA_SHADER_CACHE_DIR") : "";
	const std::string OldCommandLine = FCommandLine::Get();
	const FString OldProject = FPaths::GetProjectFilePath();
	unsetenv("BF_TESTING");
	// A directory already named in the environment would be kept, and the path check below would
	// fail.
	unsetenv("MESA_SHADER_CACHE_DIR");
	FPaths::SetProjectFilePath(FString((TempDir / "Project" / "brinefold.uproject").string()));

	struct FCase { const char* CommandLine; bool bValidation; };
	// The last case merely begins with the switch, so it shows that the whole word has to match.
	for (const FCase& C : {FCase{"-windowed -vulkanvalidation", true}, FCase{"-windowed", false}, FCase{"-vulkanvalidationx", false}})
	{
		SCOPED_TRACE(C.CommandLine);
		FCommandLine::Set(C.CommandLine);
		TUniquePtr<FVulkanDevice> Second = FVulkanDevice::Create(FVulkanDeviceCreateInfo());
		ASSERT_TRUE(Second);
		EXPECT_EQ(Second->IsValidationEnabled(), C.bValidation);
	}
	const std::string Expected = (TempDir / "Project" / "Saved" / "MesaShaderCache").string() + "/";
	// Nothing in this test sets the variable after clearing it, so a value found here was put
	// there while a device was created.
	ASSERT_TRUE(std::getenv("MESA_SHADER_CACHE_DIR"));
	// Compared as text, so the closing slash counts. The path starts from the folder of the
	// project file, not from the file itself.
	EXPECT_EQ(std::string(std::getenv("MESA_SHADER_CACHE_DIR")), Expected);
	EXPECT_TRUE(std::filesystem::is_directory(Expected));

	FCommandLine::Set(OldCommandLine.c_str());
	FPaths::SetProjectFilePath(OldProject);
	setenv("BF_TESTING", OldTesting.c_str(), 1);
	// An empty saved value stands for unset, so the variable is removed again.
	if (OldMesa.empty()) unsetenv("MESA_SHADER_CACHE_DIR");
	else setenv("MESA_SHADER_CACHE_DIR", OldMesa.c_str(), 1);
}
