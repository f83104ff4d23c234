#pragma once
#include "Delegates/Delegate.h"

// Process-wide hooks of the frame loop.
struct FCoreDelegates
{
	// Game thread, at the start and the end of every frame.
	static FSimpleMulticastDelegate& OnBeginFrame();
	static FSimpleMulticastDelegate& OnEndFrame();
	// Game thread, once before modules shut down.
	static FSimpleMulticastDelegate& OnPreExit();
};
