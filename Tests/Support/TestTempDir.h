#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A fresh directory under the system temp folder, removed with everything in it.
class FTestTempDir
{
public:
	FTestTempDir()
	{
		std::random_device Rd;
		Path = std::filesystem::temp_directory_path() / ("bf_test_" + std::to_string(Rd()) + std::to_string(Rd()));
		std::filesystem::create_directories(Path);
	}
	~FTestTempDir()
	{
		std::error_code Ec;
		std::filesystem::remove_all(Path, Ec);
	}
	FTestTempDir(const FTestTempDir&) = delete;
	FTestTempDir& operator=(const FTestTempDir&) = delete;

	// Absolute path of a file or folder inside, with '/' separators.
	std::string operator/(const std::string& Relative) const { return (Path / Relative).string(); }
	std::string Dir() const { return Path.string(); }

	// Writes a file (parent folders made) and returns its path.
	std::string Write(const std::string& Relative, const std::string& Text) const
	{
		const std::filesystem::path P = Path / Relative;
		std::filesystem::create_directories(P.parent_path());
		std::ofstream(P, std::ios::binary) << Text;
		return P.string();
	}

private:
	std::filesystem::path Path;
};
