/*
 * Registers the data types of the demo programme. FquilvaneSequenceData is a row of the programme
 * table, and FdemoSequenceAction is the step that ADemoSequencer makes from it, due at the same
 * kind of bar and beat position.
 */
#include "quilvaneSequenceTypes.h"
#include "LevelSequencePlayer.h"

IMPLEMENT_UENUM(EQuilvaneSequenceType, "/Script/quilvane", "None", "PlaySequence", "PlaySequenceLoop", "StopSequence", "LoadLevel",
                "InitActor", "DestoryActor", "HideLevel", "Quit")

IMPLEMENT_USTRUCT(FquilvaneSequenceData, "/Script/quilvane")
{
	BF_PROPERTY(Bar, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Beat, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Action, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(AssetPath, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(ReferenceRow, CPF_Edit | CPF_BlueprintVisible);
}

// Repeats the five fields of the row and adds what a step needs while running, such as its
// sequence player and its load state.
IMPLEMENT_USTRUCT(FdemoSequenceAction, "/Script/quilvane")
{
	BF_PROPERTY(Bar, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Beat, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(Action, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(AssetPath, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(ReferenceObject, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(RowName, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(ReferenceRow, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(LevelSequencePlayer, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bLoaded, CPF_Edit | CPF_BlueprintVisible);
	BF_PROPERTY(bShadersCompiled, CPF_Edit | CPF_BlueprintVisible);
}
