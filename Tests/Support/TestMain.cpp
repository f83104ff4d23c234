/*
 * Runs the linked GoogleTest suites with the engine log's console output off.
 */
#include <gtest/gtest.h>
#include "Logging/LogMacros.h"

int main(int argc, char** argv)
{
	::testing::InitGoogleTest(&argc, argv);
	FLog::SetConsoleOutput(false);
	return RUN_ALL_TESTS();
}
