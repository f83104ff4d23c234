/*
 * Passes the process arguments to GuardedMain and returns its exit code.
 */
#include "LaunchEngineLoop.h"

int main(int ArgC, char** ArgV) { return GuardedMain(ArgC, ArgV); }
