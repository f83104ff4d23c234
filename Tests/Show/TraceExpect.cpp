// trace_expect TRACE-FILE EXPECT-FILE: checks an engine trace (one JSON object
// per line) against a list of expectations, one a line:
//   EVENT [field=value ...]          the next matching event, after the previous match
//   count N EVENT [field=value ...]  exactly N matching events in the whole trace
// Values with spaces are written in double quotes; a value is compared with the
// field's text (strings as they are, true/false, numbers as JSON writes them).
// Lines starting with '#' and empty lines are skipped. Exit code 0 when all hold.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct FExpect
{
	int Line = 0;
	std::string Text;
	int Count = -1;
	std::string Event;
	std::vector<std::pair<std::string, std::string>> Fields;
};

std::vector<std::string> Tokens(const std::string& Line)
{
	std::vector<std::string> Out;
	std::string Cur;
	bool bQuoted = false, bAny = false;
	for (char C : Line)
	{
		if (C == '"') { bQuoted = !bQuoted; bAny = true; continue; }
		if (!bQuoted && (C == ' ' || C == '\t'))
		{
			if (bAny) Out.push_back(Cur);
			Cur.clear();
			bAny = false;
			continue;
		}
		Cur += C;
		bAny = true;
	}
	if (bAny) Out.push_back(Cur);
	return Out;
}

std::string FieldText(const nlohmann::json& V)
{
	return V.is_string() ? V.get<std::string>() : V.dump();
}

bool Matches(const nlohmann::json& J, const FExpect& E)
{
	if (!J.contains("event") || FieldText(J["event"]) != E.Event) return false;
	for (const auto& [Key, Value] : E.Fields)
		if (!J.contains(Key) || FieldText(J[Key]) != Value) return false;
	return true;
}
}

int main(int ArgC, char** ArgV)
{
	if (ArgC != 3)
	{
		std::cerr << "usage: trace_expect TRACE-FILE EXPECT-FILE\n";
		return 2;
	}
	std::vector<nlohmann::json> Trace;
	{
		std::ifstream In(ArgV[1]);
		if (!In) { std::cerr << "cannot read the trace " << ArgV[1] << "\n"; return 1; }
		std::string Line;
		int N = 0;
		while (std::getline(In, Line))
		{
			++N;
			if (Line.empty()) continue;
			try { Trace.push_back(nlohmann::json::parse(Line)); }
			catch (const std::exception& Ex) { std::cerr << ArgV[1] << ":" << N << ": not JSON: " << Ex.what() << "\n"; return 1; }
		}
	}
	std::vector<FExpect> Expects;
	{
		std::ifstream In(ArgV[2]);
		if (!In) { std::cerr << "cannot read " << ArgV[2] << "\n"; return 2; }
		std::string Line;
		int N = 0;
		while (std::getline(In, Line))
		{
			++N;
			std::vector<std::string> T = Tokens(Line);
			if (T.empty() || T[0][0] == '#') continue;
			FExpect E;
			E.Line = N;
			E.Text = Line;
			size_t I = 0;
			if (T[0] == "count")
			{
				if (T.size() < 3) { std::cerr << ArgV[2] << ":" << N << ": count needs N and an event\n"; return 2; }
				E.Count = std::stoi(T[1]);
				I = 2;
			}
			E.Event = T[I++];
			for (; I < T.size(); ++I)
			{
				const size_t Eq = T[I].find('=');
				if (Eq == std::string::npos) { std::cerr << ArgV[2] << ":" << N << ": expected field=value, got " << T[I] << "\n"; return 2; }
				E.Fields.emplace_back(T[I].substr(0, Eq), T[I].substr(Eq + 1));
			}
			Expects.push_back(std::move(E));
		}
	}

	int Failures = 0;
	size_t Next = 0;
	for (const FExpect& E : Expects)
	{
		if (E.Count >= 0)
		{
			int Seen = 0;
			for (const nlohmann::json& J : Trace) Seen += Matches(J, E);
			if (Seen != E.Count)
			{
				std::cerr << ArgV[2] << ":" << E.Line << ": " << Seen << " events, expected " << E.Count << ": " << E.Text << "\n";
				++Failures;
			}
			continue;
		}
		size_t I = Next;
		while (I < Trace.size() && !Matches(Trace[I], E)) ++I;
		if (I == Trace.size())
		{
			std::cerr << ArgV[2] << ":" << E.Line << ": missing (in order, after trace line " << Next << "): " << E.Text << "\n";
			++Failures;
			continue;
		}
		Next = I + 1;
	}
	if (Failures)
	{
		std::cerr << Trace.size() << " trace events:\n";
		for (const nlohmann::json& J : Trace) std::cerr << "  " << J.dump() << "\n";
		return 1;
	}
	std::cout << "ok: " << Expects.size() << " expectations, " << Trace.size() << " trace events\n";
	return 0;
}
