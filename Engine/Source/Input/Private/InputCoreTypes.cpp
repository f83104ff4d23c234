/*
 * Defines the named keys and the list of known key names, which is what decides whether a key is
 * valid.
 */
#include "InputCoreTypes.h"

const FKey EKeys::Escape("Escape");
const FKey EKeys::SpaceBar("SpaceBar");
const FKey EKeys::Enter("Enter");
const FKey EKeys::Tab("Tab");
const FKey EKeys::BackSpace("BackSpace");
const FKey EKeys::Left("Left");
const FKey EKeys::Right("Right");
const FKey EKeys::Up("Up");
const FKey EKeys::Down("Down");
const FKey EKeys::LeftShift("LeftShift");
const FKey EKeys::LeftControl("LeftControl");
const FKey EKeys::LeftAlt("LeftAlt");
const FKey EKeys::F1("F1");
const FKey EKeys::Invalid;

TArray<FKey> EKeys::GetAllKeys()
{
	// Written as names, so the list does not depend on the constants above being constructed. With
	// 26 letters and 10 digits it holds 49 keys; a new key must be added here to count as valid.
	TArray<FKey> Keys{"Escape", "SpaceBar", "Enter", "Tab", "BackSpace", "Left", "Right", "Up", "Down", "LeftShift", "LeftControl",
	                  "LeftAlt", "F1"};
	for (char C = 'A'; C <= 'Z'; ++C) Keys.Add(FKey(FName(std::string_view(&C, 1))));
	for (const char* D : {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"}) Keys.Add(FKey(D));
	return Keys;
}

bool EKeys::IsKnown(FName Name)
{
	// Built once, on first use.
	static const TArray<FKey> All = GetAllKeys();
	return !Name.IsNone() && All.Contains(FKey(Name));
}

bool FKey::IsValid() const { return EKeys::IsKnown(KeyName); }

IMPLEMENT_USTRUCT(FKey, "/Script/InputCore")
{
	BF_PROPERTY(KeyName, CPF_Edit);
}
