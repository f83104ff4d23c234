/*
 * The base fixture gives each test its own Vulkan device and temporary directory, and collects
 * what the validation layer reports from before the device is created until after it is destroyed.
 * Derived fixtures call its SetUp first and check for a fatal failure before they use the device.
 * Its helpers compile shaders without a cache, read textures back as floats and check the
 * compute-then-raster picture that several test files share.
 */
#pragma once
#include "RHICommandList.h"
#include "ShaderCompiler.h"
#include "VulkanDevice.h"
#include "TestTempDir.h"
#include "VulkanTestSupport.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <mutex>
#include <vector>

// Every RenderCore test runs on a device with the validation layer, and fails
// when the layer reports anything it did not expect.
class FRenderCoreTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		KeepDriverLoaded();
		// Installed before the device is created, so messages from its creation are collected too.
		// The lambda holds this fixture's pointer, so TearDown has to remove it.
		FVulkanDevice::SetValidationMessageHook([this](const FVulkanValidationMessage& M)
		{
			std::lock_guard Lock(MessagesMutex);
			Messages.push_back(M);
		});
		FVulkanDeviceCreateInfo Info;
		Info.bValidation = true;
		Info.DriverShaderCacheDirectory = FString(DriverCacheDir() / "MesaShaderCache");
		Device = FVulkanDevice::Create(Info);
		ASSERT_TRUE(Device) << "no Vulkan device";
		ASSERT_TRUE(Device->IsValidationEnabled()) << "the validation layer is not available";
		// A static initialiser runs once per process, so the mapping is added by the first test
		// and later ones check the stored result.
		static const bool bMapped = AddShaderSourceDirectoryMapping("/Test", BF_TEST_DATA_DIR "/Shaders");
		ASSERT_TRUE(bMapped);
		// The process id and the test name keep test processes that run at the same time out of
		// each other's directories.
		TempDir = std::filesystem::temp_directory_path() /
			("bf-rendercore-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		std::filesystem::remove_all(TempDir);
		std::filesystem::create_directories(TempDir);
	}

	void TearDown() override
	{
		// The device is destroyed while the hook is still installed, so complaints about its
		// destruction count as well. Only then is the hook cleared and the list examined.
		Device.reset();
		FVulkanDevice::SetValidationMessageHook(nullptr);
		if (!bExpectValidationMessages)
			for (const FVulkanValidationMessage& M : Messages)
				ADD_FAILURE() << "validation: [" << *M.MessageIdName << "] " << *M.Message;
		// With an error code the removal does not throw when a file cannot be deleted.
		std::error_code Ec;
		std::filesystem::remove_all(TempDir, Ec);
	}

	static void KeepDriverLoaded() { KeepVulkanDriverLoaded(); }

	// The driver's cache of the test run, not the project's Saved/.
	static const FTestTempDir& DriverCacheDir()
	{
		static FTestTempDir Dir;
		return Dir;
	}

	int32 NumValidationMessages()
	{
		std::lock_guard Lock(MessagesMutex);
		return (int32)Messages.size();
	}

	FShaderRHIRef CompileShader(const FString& Path, const FString& Entry, EShaderFrequency Frequency,
	                            const FShaderCompilerEnvironment& Env = FShaderCompilerEnvironment())
	{
		FShaderCompilerInput Input;
		Input.VirtualSourceFilePath = Path;
		Input.EntryPointName = Entry;
		Input.Frequency = Frequency;
		Input.Environment = Env;
		FShaderCompilerOutput Output;
		const bool bOk = Compiler.Compile(Input, Output);
		EXPECT_TRUE(bOk) << *Path << ":" << *Entry << " " << (Output.Errors.IsEmpty() ? "" : *Output.Errors[0].GetErrorString());
		// A failed compile is recorded as a test failure and returns null, so callers assert on
		// the result before using it.
		return bOk ? Device->CreateShader(Output, Entry) : nullptr;
	}

	// Mip 0 of a float texture read back as floats.
	std::vector<float> ReadFloats(FRHITexture* Texture)
	{
		TArray<uint8> Bytes = Device->ReadbackTexture(Texture);
		std::vector<float> Out(Bytes.size() / 4);
		std::memcpy(Out.data(), Bytes.GetData(), Out.size() * 4);
		return Out;
	}

	// Texels that differ from what the compute-then-raster shaders give: the
	// compute pattern (X, Y, (X + Y) / 2, 1) read back times 2 plus (1, 2, 3, 4).
	static int32 CountComputeThenRasterMismatches(const std::vector<float>& T, int32 W, int32 H)
	{
		// A wrong size counts as mismatches and skips the loop, so the vector is never indexed out
		// of range. The loop also stops after the first row with a difference, so only zero is
		// exact; other results say that something differs.
		int32 Mismatches = (int32)std::abs((int64)T.size() - (int64)W * H * 4);
		for (int32 Y = 0; Y < H && !Mismatches; ++Y)
			for (int32 X = 0; X < W; ++X)
			{
				// For X 3 and Y 5 the pattern is (3, 5, 4, 1), which gives (7, 12, 11, 6).
				const float Expected[4] = {X * 2.0f + 1, Y * 2.0f + 2, (X + Y) * 0.5f * 2 + 3, 2.0f + 4};
				for (int32 C = 0; C < 4; ++C) Mismatches += T[(size_t)(Y * W + X) * 4 + C] != Expected[C];
			}
		return Mismatches;
	}

	void WriteFile(const std::filesystem::path& Path, const std::string& Text)
	{
		std::filesystem::create_directories(Path.parent_path());
		// The temporary stream closes at the end of the statement, so the text is on file when the
		// function returns.
		std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
	}

	TUniquePtr<FVulkanDevice> Device;
	FShaderCompiler Compiler; // no cache
	std::filesystem::path TempDir;
	bool bExpectValidationMessages = false;
	// Guards Messages, since the hook may be called from another thread.
	std::mutex MessagesMutex;
	std::vector<FVulkanValidationMessage> Messages;
};
