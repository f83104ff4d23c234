/*
 * Parses descriptor text into JSON and writes JSON values as property import text. Read loads a
 * file and hands its text to Parse; both report failure in the Error of the returned descriptor,
 * so callers test IsValid. ToImportText and Nested call each other to write nested values.
 */
#include "AssetDescriptor.h"
#include "Misc/FileHelper.h"
#include "UObject/Property.h"
#include <algorithm>
#include <cctype>

FString FAssetDescriptor::GetClassText() const
{
	// Json is null after a failed read or parse, so the class text is then empty.
	if (!Json.is_object()) return FString();
	auto It = Json.find("Class");
	return It != Json.end() && It->is_string() ? FString(It->get<std::string>()) : FString();
}

bool FAssetDescriptor::IsContentClass() const
{
	const FString C = GetClassText();
	return C.Equals("Class", ESearchCase::IgnoreCase) || C.Equals("/Script/CoreUObject.Class", ESearchCase::IgnoreCase);
}

FAssetDescriptor FAssetDescriptor::Read(const FString& PackageName, const FString& Filename)
{
	FString Text;
	if (!FFileHelper::LoadFileToString(Text, *Filename))
	{
		FAssetDescriptor D;
		D.PackageName = PackageName;
		D.Filename = Filename;
		D.Error = Filename + ": cannot read the file";
		return D;
	}
	return Parse(PackageName, Filename, Text);
}

FAssetDescriptor FAssetDescriptor::Parse(const FString& PackageName, const FString& Filename, const FString& Text)
{
	FAssetDescriptor D;
	D.PackageName = PackageName;
	D.Filename = Filename;
	try
	{
		D.Json = nlohmann::ordered_json::parse(Text.ToStdString());
	}
	catch (const nlohmann::json::parse_error& E)
	{
		// The library's message already names the offending token; the offset
		// becomes a line and column for people.
		FString What(E.what()), Tag, Rest;
		if (What.StartsWith("[") && What.Split("] ", &Tag, &Rest)) What = Rest;
		// The position is given once, as a line and column of the file.
		if (What.StartsWith("parse error at line") && What.Split(": ", &Tag, &Rest)) What = Rest;
		D.Error = Filename + ": " + AssetDescriptorText::DescribeOffset(Text, E.byte) + ": " + What;
		D.Json = nullptr;
		return D;
	}
	// A bare array or number is valid JSON too, so the object form is checked separately.
	if (!D.Json.is_object()) D.Error = Filename + ": line 1, column 1: a descriptor is a JSON object";
	else if (D.GetClassText().IsEmpty()) D.Error = Filename + ": the descriptor has no \"Class\" string";
	return D;
}

FString AssetDescriptorText::DescribeOffset(const FString& Text, size_t ByteOffset)
{
	int32 Line = 1, Column = 1;
	const std::string& S = Text.ToStdString();
	// nlohmann counts the failing character as read: the offset is one past it.
	const size_t End = std::min(ByteOffset > 0 ? ByteOffset - 1 : 0, S.size());
	for (size_t I = 0; I < End; ++I)
	{
		if (S[I] == '\n') { ++Line; Column = 1; }
		else ++Column;
	}
	return FString::Printf("line %d, column %d", Line, Column);
}

namespace
{
FString Nested(const nlohmann::ordered_json& V)
{
	if (!V.is_string()) return AssetDescriptorText::ToImportText(V);
	const FString S(V.get<std::string>());
	// An empty string is quoted too, or nothing would mark the element. Separators and spaces
	// force quotes because they would break the surrounding list.
	bool bPlain = !S.IsEmpty();
	for (char C : S.ToStdString())
		if (std::isspace((unsigned char)C) || C == ',' || C == '(' || C == ')' || C == '"' || C == '=') bPlain = false;
	return bPlain ? S : PropertyText::QuoteString(S);
}
}

FString AssetDescriptorText::ToImportText(const nlohmann::ordered_json& V)
{
	switch (V.type())
	{
	case nlohmann::ordered_json::value_t::string: return FString(V.get<std::string>());
	case nlohmann::ordered_json::value_t::boolean: return V.get<bool>() ? "True" : "False";
	case nlohmann::ordered_json::value_t::null: return "None";
	case nlohmann::ordered_json::value_t::array:
	{
		FString Out = "(";
		bool bFirst = true;
		for (const auto& E : V)
		{
			if (!bFirst) Out += ",";
			bFirst = false;
			Out += Nested(E);
		}
		return Out + ")";
	}
	case nlohmann::ordered_json::value_t::object:
	{
		FString Out = "(";
		bool bFirst = true;
		// Members keep their file order. {"A":1,"B":["x","y z"]} becomes (A=1,B=(x,"y z")).
		for (const auto& [K, E] : V.items())
		{
			if (!bFirst) Out += ",";
			bFirst = false;
			Out += FString(K) + "=" + Nested(E);
		}
		return Out + ")";
	}
	default: return FString(V.dump());
	}
}
