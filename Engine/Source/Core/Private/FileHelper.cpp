/*
 * Reads and writes whole files as binary, so line endings are kept as they are. The public
 * functions wrap ReadAll and WriteAll and report failure as false.
 */
#include "Misc/FileHelper.h"
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
bool ReadAll(const TCHAR* Filename, std::string& Out)
{
	if (!Filename) return false;
	std::error_code Ec;
	// The error code overload does not throw, and directories are turned away before a stream is
	// opened on them.
	if (!std::filesystem::is_regular_file(Filename, Ec)) return false;
	std::ifstream In(Filename, std::ios::binary);
	if (!In) return false;
	Out.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
	return !In.bad();
}

bool WriteAll(const TCHAR* Filename, const char* Data, size_t Size)
{
	if (!Filename || !*Filename) return false;
	std::error_code Ec;
	std::filesystem::path P(Filename);
	// An error here is not checked because opening the file then fails and reports it.
	if (P.has_parent_path()) std::filesystem::create_directories(P.parent_path(), Ec);
	std::ofstream Out(P, std::ios::binary | std::ios::trunc);
	if (!Out) return false;
	Out.write(Data, (std::streamsize)Size);
	return Out.good();
}
}

bool FFileHelper::LoadFileToString(FString& Result, const TCHAR* Filename)
{
	std::string Bytes;
	if (!ReadAll(Filename, Bytes)) return false;
	// Drops a UTF-8 byte order mark so parsers do not meet it as text; LoadFileToArray keeps it.
	if (Bytes.size() >= 3 && (uint8)Bytes[0] == 0xEF && (uint8)Bytes[1] == 0xBB && (uint8)Bytes[2] == 0xBF) Bytes.erase(0, 3);
	Result = FString(std::move(Bytes));
	return true;
}

bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename)
{
	std::string Bytes;
	if (!ReadAll(Filename, Bytes)) return false;
	Result.assign(Bytes.begin(), Bytes.end());
	return true;
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename)
{
	return WriteAll(Filename, *String, (size_t)String.Len());
}

bool FFileHelper::SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename)
{
	return WriteAll(Filename, reinterpret_cast<const char*>(Array.GetData()), (size_t)Array.Num());
}
