#include "Launch/EngineLoop.h"

int main(int argc, char** argv) { return GuardedMain(argc, argv); }
