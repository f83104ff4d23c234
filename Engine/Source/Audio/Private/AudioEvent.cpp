/*
 * Turns an event's type into a fixed name, for instance for the clock entries in the trace; ticks
 * look at the quantization and commands at their subtype for a finer name.
 */
#include "AudioEvent.h"

const char* FAudioEvent::GetName() const
{
	switch (Type)
	{
	case EAudioEventType::Metronome: return Quantization == EQuartzCommandQuantization::Beat ? "Beat" : "Metronome";
	case EAudioEventType::ClockStarted: return "ClockStarted";
	case EAudioEventType::ClockPaused: return "ClockPaused";
	case EAudioEventType::ClockStopped: return "ClockStopped";
	case EAudioEventType::SoundStarted: return "SoundStarted";
	case EAudioEventType::SoundFinished: return "SoundFinished";
	case EAudioEventType::Command:
		switch (CommandSubType)
		{
		case EQuartzCommandDelegateSubType::CommandOnFailedToQueue: return "CommandFailedToQueue";
		case EQuartzCommandDelegateSubType::CommandOnQueued: return "CommandQueued";
		case EQuartzCommandDelegateSubType::CommandOnCanceled: return "CommandCanceled";
		case EQuartzCommandDelegateSubType::CommandOnAboutToStart: return "CommandAboutToStart";
		case EQuartzCommandDelegateSubType::CommandOnStarted: return "CommandStarted";
		default: return "Command";
		}
	}
	// Reached only by a type without a case above, since the inner switch returns on every path.
	return "Unknown";
}
