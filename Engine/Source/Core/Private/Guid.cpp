/*
 * Creates random GUIDs and converts them to and from text, as four 32-bit parts of eight hex
 * digits each.
 */
#include "Misc/Guid.h"
#include <cctype>
#include <mutex>
#include <random>

FGuid FGuid::NewGuid()
{
	static std::mutex Mutex;
	static std::mt19937_64 Engine{[] {
		std::random_device Device;
		std::seed_seq Seed{Device(), Device(), Device(), Device(), Device(), Device(), Device(), Device()};
		return std::mt19937_64(Seed);
	}()};
	// Drawing a number changes the shared engine, so threads must take turns.
	std::lock_guard Lock(Mutex);
	const uint64 Hi = Engine(), Lo = Engine();
	FGuid G((uint32)(Hi >> 32), (uint32)Hi, (uint32)(Lo >> 32), (uint32)Lo);
	// Replaces one hex digit: 0x12345678 becomes 0x12344678.
	G.B = (G.B & 0xFFFF0FFFu) | 0x00004000u; // version 4
	G.C = (G.C & 0x3FFFFFFFu) | 0x80000000u; // variant 1
	return G;
}

FString FGuid::ToString() const
{
	return FString::Printf("%08X%08X%08X%08X", A, B, C, D);
}

// Accepts 32 digits or the dashed 36-character form, either in braces. OutGuid is written only
// after every digit has passed.
bool FGuid::Parse(const FString& Text, FGuid& OutGuid)
{
	std::string Digits;
	std::string S = *Text.TrimStartAndEnd();
	if (S.size() >= 2 && S.front() == '{' && S.back() == '}') S = S.substr(1, S.size() - 2);
	if (S.size() == 36)
	{
		for (size_t Dash : {8u, 13u, 18u, 23u})
			if (S[Dash] != '-') return false;
		for (size_t I = 0; I < S.size(); ++I)
			if (I != 8 && I != 13 && I != 18 && I != 23) Digits += S[I];
	}
	else if (S.size() == 32)
	{
		Digits = S;
	}
	else
	{
		return false;
	}
	uint32 Parts[4] = {};
	for (size_t I = 0; I < 32; ++I)
	{
		const char C = Digits[I];
		if (!std::isxdigit((unsigned char)C)) return false;
		const uint32 V = std::isdigit((unsigned char)C) ? (uint32)(C - '0') : (uint32)(std::tolower((unsigned char)C) - 'a' + 10);
		// Each digit shifts the earlier ones up by four bits, so "1F" goes from 1 to 0x1F.
		Parts[I / 8] = (Parts[I / 8] << 4) | V;
	}
	OutGuid = FGuid(Parts[0], Parts[1], Parts[2], Parts[3]);
	return true;
}
