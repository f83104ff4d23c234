/*
 * Each delegate is a function-local static built on first use, so other static constructors can
 * already bind to it.
 */
#include "Misc/CoreDelegates.h"

FSimpleMulticastDelegate& FCoreDelegates::OnBeginFrame() { static FSimpleMulticastDelegate D; return D; }
FSimpleMulticastDelegate& FCoreDelegates::OnEndFrame() { static FSimpleMulticastDelegate D; return D; }
FSimpleMulticastDelegate& FCoreDelegates::OnPreExit() { static FSimpleMulticastDelegate D; return D; }
