#include "LaunchEngineLoop.h"

int main(int ArgC, char** ArgV)
{
	FEngineLoop Loop;
	if (int32 Error = Loop.PreInit(ArgC, ArgV)) return Error;
	Loop.LogRegistrations();
	Loop.Exit();
	return 0;
}
