/*
 * Keeps every named console variable and command in one registry and routes text from ini files,
 * code and the console to them. Names are looked up in lower case, so case does not matter. A
 * value for a name that is not registered yet waits in Pending until AddVariable lists that name
 * and applies it. A variable remembers in its flags which source set it last, and Set refuses a
 * source of lower priority. The manager's mutex guards its containers; it is released before
 * variable callbacks, commands and visitors run.
 */
#include "HAL/IConsoleManager.h"
#include "Logging/LogMacros.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDevice.h"
#include "Misc/Parse.h"
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

// The mask drops all other flags first, so a variable's whole flag word can be passed in.
const TCHAR* GetConsoleVariableSetByName(EConsoleVariableFlags SetBy)
{
	switch (SetBy & ECVF_SetByMask)
	{
	case ECVF_SetByConstructor: return "Constructor";
	case ECVF_SetByScalability: return "Scalability";
	case ECVF_SetByGameSetting: return "GameSetting";
	case ECVF_SetByProjectSetting: return "ProjectSetting";
	case ECVF_SetBySystemSettingsIni: return "SystemSettingsIni";
	case ECVF_SetByDeviceProfile: return "DeviceProfile";
	case ECVF_SetByGameOverride: return "GameOverride";
	case ECVF_SetByConsoleVariablesIni: return "ConsoleVariablesIni";
	case ECVF_SetByCommandline: return "Commandline";
	case ECVF_SetByCode: return "Code";
	case ECVF_SetByConsole: return "Console";
	default: return "Unknown";
	}
}

namespace
{
// Builds the key for both maps. A null name becomes the empty key, which registration and pending
// refuse.
FString Lower(const TCHAR* Name) { return FString(Name ? Name : "").ToLower(); }

// Holds help and flags for variables and commands alike; the template base lets one body implement
// either interface. Help is copied, so the pointer from GetHelp lasts until SetHelp or
// destruction.
template <typename Base>
class TConsoleObject : public Base
{
public:
	TConsoleObject(const TCHAR* InHelp, uint32 InFlags) : Help(InHelp ? InHelp : ""), Flags((EConsoleVariableFlags)InFlags) {}
	const TCHAR* GetHelp() const override { return *Help; }
	void SetHelp(const TCHAR* InHelp) override { Help = InHelp ? InHelp : ""; }
	EConsoleVariableFlags GetFlags() const override { return Flags; }
	void SetFlags(EConsoleVariableFlags Value) override { Flags = Value; }

private:
	FString Help;
	EConsoleVariableFlags Flags;
};

// Text to a variable's type; false when the text is not one.
bool FromText(const FString& Text, bool& Out)
{
	// Text that ToBool does not accept is tried as a number. Comparing with zero instead of
	// casting to an integer keeps a value like 0.5 true.
	if (FParse::ToBool(Text, Out)) return true;
	double D;
	if (!LexString::TryParseDouble(Text, D)) return false;
	Out = D != 0.0;
	return true;
}

// Tries an exact integer, then a decimal cut toward zero ("2.9" gives 2), then a boolean word as 1
// or 0. Out is written only on success.
bool FromText(const FString& Text, int32& Out)
{
	int64 I;
	double D;
	bool B;
	// The integer is parsed in 64 bits and checked before narrowing, so 3000000000 is refused
	// instead of wrapping. The decimal branch needs the same limits because casting an
	// out-of-range double is undefined.
	if (LexString::TryParseInt(Text, I) && I >= INT32_MIN && I <= INT32_MAX) Out = (int32)I;
	else if (LexString::TryParseDouble(Text, D) && std::isfinite(D) && D >= INT32_MIN && D <= INT32_MAX) Out = (int32)D;
	else if (FParse::ToBool(Text, B)) Out = B ? 1 : 0;
	else return false;
	return true;
}

bool FromText(const FString& Text, float& Out)
{
	double D;
	bool B;
	if (LexString::TryParseDouble(Text, D)) Out = (float)D;
	else if (FParse::ToBool(Text, B)) Out = B ? 1.0f : 0.0f;
	else return false;
	return true;
}

// Cannot fail, so the type check in Set never turns away a string variable.
bool FromText(const FString& Text, FString& Out)
{
	Out = Text;
	return true;
}

// The pointer only selects the overload and is never read; Set passes a null T*.
const char* TypeName(bool*) { return "bool"; }
const char* TypeName(int32*) { return "int"; }
const char* TypeName(float*) { return "float"; }
const char* TypeName(FString*) { return "string"; }

// A variable over its own value or over a variable of the code. Numbers are
// read and written atomically so that other threads may read them.
template <typename T>
class TConsoleVariable : public TConsoleObject<IConsoleVariable>
{
	// Chooses between atomic access and StringMutex in Load and Store; an atomic_ref needs a
	// trivially copyable type, which a string is not.
	static constexpr bool bNumeric = !std::is_same_v<T, FString>;

public:
	// Without InRef the variable points at its own Own member, so the object must stay at one
	// address. With InRef, the caller's variable must outlive this object.
	TConsoleVariable(const TCHAR* InName, const T& Default, T* InRef, const TCHAR* Help, uint32 Flags)
		: TConsoleObject<IConsoleVariable>(Help, Flags), Name(InName), Own(Default), Ref(InRef ? InRef : &Own)
	{
	}

	using IConsoleVariable::Set;
	// Checks permission, then priority, then the text, and only then stores. A refused set is
	// logged and leaves value, flags and listeners untouched.
	void Set(const TCHAR* InValue, EConsoleVariableFlags SetBy) override
	{
		const EConsoleVariableFlags NewSetBy = SetBy & ECVF_SetByMask;
		// Read only blocks the console alone; code and ini files can still change the variable.
		if (NewSetBy == ECVF_SetByConsole && TestFlags(ECVF_ReadOnly))
		{
			UE_LOG(LogConsoleManager, Warning, "%s is read only from the console; it stays '%s'", *Name, *GetString());
			return;
		}
		// The source bits are compared as numbers, so their numeric order is the priority order.
		// An equal source passes, which lets the latest set from the same source win.
		if ((uint32)NewSetBy < (uint32)GetSetBy())
		{
			UE_LOG(LogConsoleManager, Log, "%s: a set by %s to '%s' was ignored; it was set by %s, a higher priority, and stays '%s'",
				*Name, GetConsoleVariableSetByName(NewSetBy), InValue ? InValue : "", GetConsoleVariableSetByName(GetSetBy()), *GetString());
			return;
		}
		// Parsing goes into a temporary so that bad text cannot damage the live value. Numbers are
		// trimmed first, while a string keeps its outer spaces.
		T Parsed{};
		const FString Text = FString(InValue ? InValue : "").TrimStartAndEnd();
		if (!FromText(bNumeric ? Text : FString(InValue ? InValue : ""), Parsed))
		{
			UE_LOG(LogConsoleManager, Warning, "%s: '%s' is not a %s value; it stays '%s'", *Name, InValue ? InValue : "",
				TypeName((T*)nullptr), *GetString());
			return;
		}
		Store(Parsed);
		// Replaces only the source bits and keeps the rest. It happens before the callbacks, so
		// they see both the new value and its new source.
		SetFlags((GetFlags() & ~ECVF_SetByMask) | NewSetBy);
		// Callbacks run on the setting thread, even when the new value equals the old one. Store
		// has released StringMutex by now, so a callback can read the variable without deadlock.
		Callback.ExecuteIfBound(this);
		Changed.Broadcast(this);
	}

	bool GetBool() const override
	{
		const T V = Load();
		if constexpr (std::is_same_v<T, FString>)
		{
			bool B = false;
			// FromText reports whether the text could be read and B holds the result; both must be
			// true, so unreadable text counts as false.
			return FromText(V, B) && B;
		}
		else return V != 0;
	}
	// A float converts only while it is finite and its magnitude is below 2147483520, since
	// casting an out-of-range float is undefined; otherwise the result is 0. Strings that cannot
	// be read as an int also give 0.
	int32 GetInt() const override
	{
		const T V = Load();
		if constexpr (std::is_same_v<T, FString>)
		{
			int32 I = 0;
			return FromText(V, I) ? I : 0;
		}
		else if constexpr (std::is_same_v<T, float>) return std::isfinite(V) && std::fabs(V) < 2147483520.0f ? (int32)V : 0;
		else return (int32)V;
	}
	// Large integers are rounded to the nearest float: 16777217 reads as 16777216.
	float GetFloat() const override
	{
		const T V = Load();
		if constexpr (std::is_same_v<T, FString>)
		{
			float F = 0;
			return FromText(V, F) ? F : 0.0f;
		}
		else return (float)V;
	}
	// Booleans come out as 1 or 0. Unregistering stores this text as the pending value, so it has
	// to be readable by FromText again.
	FString GetString() const override
	{
		const T V = Load();
		if constexpr (std::is_same_v<T, FString>) return V;
		else if constexpr (std::is_same_v<T, float>) return FString::SanitizeFloat(V);
		else return FString::FromInt((int64)V);
	}

	// There is one callback slot, so a second call replaces the first; OnChangedDelegate is the
	// place for several listeners.
	void SetOnChangedCallback(const FConsoleVariableDelegate& InCallback) override { Callback = InCallback; }
	FConsoleVariableMulticastDelegate& OnChangedDelegate() override { return Changed; }

	IConsoleVariable* AsVariable() override { return this; }
	bool IsVariableBool() const override { return std::is_same_v<T, bool>; }
	bool IsVariableInt() const override { return std::is_same_v<T, int32>; }
	bool IsVariableFloat() const override { return std::is_same_v<T, float>; }
	bool IsVariableString() const override { return std::is_same_v<T, FString>; }

private:
	// Relaxed order gives other threads a whole number but orders no other memory around it.
	// Strings are copied under the lock because a reader could otherwise see one half replaced.
	T Load() const
	{
		if constexpr (bNumeric) return std::atomic_ref<T>(*Ref).load(std::memory_order_relaxed);
		else
		{
			std::lock_guard Lock(StringMutex);
			return *Ref;
		}
	}
	void Store(const T& V)
	{
		if constexpr (bNumeric) std::atomic_ref<T>(*Ref).store(V, std::memory_order_relaxed);
		else
		{
			std::lock_guard Lock(StringMutex);
			*Ref = V;
		}
	}

	FString Name;
	// Holds the live value only when Ref points here; for a referenced variable it is just a copy
	// of the starting value.
	T Own;
	T* Ref;
	mutable std::mutex StringMutex;
	FConsoleVariableDelegate Callback;
	FConsoleVariableMulticastDelegate Changed;
};

// Stores whichever of four delegate signatures was registered and picks the matching call at run
// time.
class FConsoleCommand : public TConsoleObject<IConsoleCommand>
{
public:
	using FAnyDelegate = std::variant<FConsoleCommandDelegate, FConsoleCommandWithArgsDelegate, FConsoleCommandWithOutputDeviceDelegate,
		FConsoleCommandWithArgsAndOutputDeviceDelegate>;

	FConsoleCommand(FAnyDelegate&& InDelegate, const TCHAR* Help, uint32 Flags)
		: TConsoleObject<IConsoleCommand>(Help, Flags), Delegate(std::move(InDelegate))
	{
	}

	bool Execute(const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& Ar) override
	{
		// One overload per variant alternative: adding a signature to FAnyDelegate without an
		// overload here does not compile. The result is false when the delegate is unbound.
		struct FVisitor
		{
			const TArray<FString>& Args;
			FOutputDevice& Ar;
			bool operator()(const FConsoleCommandDelegate& D) const { return D.ExecuteIfBound(); }
			bool operator()(const FConsoleCommandWithArgsDelegate& D) const { return D.ExecuteIfBound(Args); }
			bool operator()(const FConsoleCommandWithOutputDeviceDelegate& D) const { return D.ExecuteIfBound(Ar); }
			bool operator()(const FConsoleCommandWithArgsAndOutputDeviceDelegate& D) const { return D.ExecuteIfBound(Args, Ar); }
		};
		return std::visit(FVisitor{Args, Ar}, Delegate);
	}
	IConsoleCommand* AsCommand() override { return this; }

private:
	FAnyDelegate Delegate;
};

// The value stays text because its type is unknown until the variable is registered.
struct FPending
{
	FString Value;
	EConsoleVariableFlags SetBy;
};

// Owns all objects through unique pointers. The raw pointers it hands out stay valid until that
// object is unregistered.
class FConsoleManager : public IConsoleManager
{
public:
	IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, bool Default, const TCHAR* Help, uint32 Flags) override { return AddVariable<bool>(Name, Default, nullptr, Help, Flags); }
	IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 Default, const TCHAR* Help, uint32 Flags) override { return AddVariable<int32>(Name, Default, nullptr, Help, Flags); }
	IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float Default, const TCHAR* Help, uint32 Flags) override { return AddVariable<float>(Name, Default, nullptr, Help, Flags); }
	// Needed beside the FString overload: a string literal would otherwise prefer the built-in
	// pointer-to-bool conversion and create a bool variable.
	IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const TCHAR* Default, const TCHAR* Help, uint32 Flags) override { return AddVariable<FString>(Name, FString(Default), nullptr, Help, Flags); }
	IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& Default, const TCHAR* Help, uint32 Flags) override { return AddVariable<FString>(Name, Default, nullptr, Help, Flags); }
	// The referenced variable's current value serves as the default, so registering does not
	// change it unless a pending value is waiting.
	IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, bool& Ref, const TCHAR* Help, uint32 Flags) override { return AddVariable<bool>(Name, Ref, &Ref, Help, Flags); }
	IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, int32& Ref, const TCHAR* Help, uint32 Flags) override { return AddVariable<int32>(Name, Ref, &Ref, Help, Flags); }
	IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, float& Ref, const TCHAR* Help, uint32 Flags) override { return AddVariable<float>(Name, Ref, &Ref, Help, Flags); }
	IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, FString& Ref, const TCHAR* Help, uint32 Flags) override { return AddVariable<FString>(Name, Ref, &Ref, Help, Flags); }

	IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& C, uint32 Flags) override { return AddCommand(Name, C, Help, Flags); }
	IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& C, uint32 Flags) override { return AddCommand(Name, C, Help, Flags); }
	IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& C, uint32 Flags) override { return AddCommand(Name, C, Help, Flags); }
	IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsAndOutputDeviceDelegate& C, uint32 Flags) override { return AddCommand(Name, C, Help, Flags); }

	void UnregisterConsoleObject(IConsoleObject* Object, bool bKeepState) override;
	void UnregisterConsoleObject(const TCHAR* Name, bool bKeepState) override
	{
		// An unknown name yields null, which the pointer overload ignores.
		UnregisterConsoleObject(FindConsoleObject(Name, false), bKeepState);
	}

	IConsoleVariable* FindConsoleVariable(const TCHAR* Name, bool) const override
	{
		IConsoleObject* O = FindConsoleObject(Name, false);
		// Null can mean either an unknown name or the name of a command.
		return O ? O->AsVariable() : nullptr;
	}
	IConsoleObject* FindConsoleObject(const TCHAR* Name, bool) const override
	{
		// The lock covers the lookup only, not later use of the returned pointer.
		std::lock_guard Lock(Mutex);
		auto It = Objects.find(Lower(Name));
		return It == Objects.end() ? nullptr : It->second.Object.get();
	}
	bool IsNameRegistered(const TCHAR* Name) const override { return FindConsoleObject(Name, false) != nullptr; }
	void ForEachConsoleObjectThatStartsWith(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatStartsWith) const override;

	void SetOrPendConsoleVariable(const TCHAR* Name, const TCHAR* Value, EConsoleVariableFlags SetBy) override;
	bool HasPendingValue(const TCHAR* Name) const override
	{
		std::lock_guard Lock(Mutex);
		return Pending.count(Lower(Name)) != 0;
	}

	bool ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld) override;

private:
	struct FEntry
	{
		// Keeps the spelling used at registration for visitors, since the map key is lower case.
		FString Name;
		TUniquePtr<IConsoleObject> Object;
	};

	template <typename T>
	IConsoleVariable* AddVariable(const TCHAR* Name, const T& Default, T* Ref, const TCHAR* Help, uint32 Flags);
	IConsoleCommand* AddCommand(const TCHAR* Name, FConsoleCommand::FAnyDelegate&& Delegate, const TCHAR* Help, uint32 Flags);

	// Recursive because log lines are written while it is held, and a log listener on the same
	// thread may call back into the manager.
	mutable std::recursive_mutex Mutex;
	std::map<FString, FEntry> Objects;          // by lower-case name, so in name order
	std::map<FString, FPending> Pending;        // values set before their variable exists
	TArray<TUniquePtr<IConsoleObject>> Unlisted; // variables whose name a command took
};

// Returns a usable variable in every case. A duplicate name returns the first variable and
// discards the new one, Ref included, even if the types differ. An empty name or a command's name
// gives a working variable that lookups cannot find.
template <typename T>
IConsoleVariable* FConsoleManager::AddVariable(const TCHAR* Name, const T& Default, T* Ref, const TCHAR* Help, uint32 Flags)
{
	const FString Key = Lower(Name);
	// Source bits in the caller's flags are cleared, so a new variable cannot start with a
	// priority it did not earn through Set.
	auto Var = MakeUnique<TConsoleVariable<T>>(Name, Default, Ref, Help, Flags & ~(uint32)ECVF_SetByMask);
	IConsoleVariable* Result = Var.get();
	{
		std::lock_guard Lock(Mutex);
		if (Key.IsEmpty())
		{
			UE_LOG(LogConsoleManager, Error, "A console variable without a name is not listed");
			// Someone must keep owning the object, since the caller receives a raw pointer to it.
			Unlisted.Add(std::move(Var));
			return Result;
		}
		auto It = Objects.find(Key);
		if (It != Objects.end())
		{
			if (IConsoleVariable* Existing = It->second.Object->AsVariable())
			{
				UE_LOG(LogConsoleManager, Warning, "Console variable '%s' is registered twice; the first one is kept", Name);
				return Existing;
			}
			UE_LOG(LogConsoleManager, Error, "'%s' is already a console command; the variable is not listed", Name);
			Unlisted.Add(std::move(Var));
			return Result;
		}
		Objects.emplace(Key, FEntry{FString(Name), std::move(Var)});
	}
	std::optional<FPending> Value;
	{
		std::lock_guard Lock(Mutex);
		auto P = Pending.find(Key);
		if (P != Pending.end())
		{
			// Copied out and erased under the lock, so the value is applied once and Set can run
			// its callbacks after the lock is released.
			Value = P->second;
			Pending.erase(P);
		}
	}
	// Uses the source that was recorded when the value was pended, so later sets compete with that
	// priority. Text that does not parse is logged and the default stays.
	if (Value) Result->Set(*Value->Value, Value->SetBy);
	return Result;
}

// Unlike AddVariable, a refused registration returns null and keeps nothing; the existing object
// is left alone.
IConsoleCommand* FConsoleManager::AddCommand(const TCHAR* Name, FConsoleCommand::FAnyDelegate&& Delegate, const TCHAR* Help, uint32 Flags)
{
	const FString Key = Lower(Name);
	std::lock_guard Lock(Mutex);
	if (Key.IsEmpty() || Objects.count(Key))
	{
		UE_LOG(LogConsoleManager, Error, "Console command '%s' is not registered: the name is empty or taken", Name ? Name : "");
		return nullptr;
	}
	auto Command = MakeUnique<FConsoleCommand>(std::move(Delegate), Help, Flags);
	IConsoleCommand* Result = Command.get();
	Objects.emplace(Key, FEntry{FString(Name), std::move(Command)});
	return Result;
}

void FConsoleManager::UnregisterConsoleObject(IConsoleObject* Object, bool bKeepState)
{
	if (!Object) return;
	// Declared outside the locked block so that the object is destroyed after the mutex is
	// released.
	TUniquePtr<IConsoleObject> Doomed;
	{
		std::lock_guard Lock(Mutex);
		for (auto It = Objects.begin(); It != Objects.end(); ++It)
		{
			// The pointer is only compared until a match is found, so one the manager does not own
			// is never dereferenced.
			if (It->second.Object.get() != Object) continue;
			IConsoleVariable* Var = Object->AsVariable();
			// Untouched defaults are not kept, because the next registration brings its own. For
			// example, a variable set to 3 from the console and registered again with default 1
			// becomes 3 again, still marked as set by the console.
			if (bKeepState && Var && Var->GetSetBy() != ECVF_SetByConstructor)
				Pending[It->first] = FPending{Var->GetString(), Var->GetSetBy()};
			Doomed = std::move(It->second.Object);
			Objects.erase(It);
			// The erase invalidated the iterator, so the loop must end here.
			break;
		}
		if (!Doomed)
		{
			const int32 I = Unlisted.IndexOfByPredicate([Object](const TUniquePtr<IConsoleObject>& O) { return O.get() == Object; });
			if (I != INDEX_NONE)
			{
				Doomed = std::move(Unlisted[I]);
				Unlisted.RemoveAt(I);
			}
		}
	}
}

// Collects the matches under the lock and visits them afterwards in name order, so a visitor may
// register objects. It must not unregister one that is still to be visited, as the list holds raw
// pointers. An empty prefix matches everything.
void FConsoleManager::ForEachConsoleObjectThatStartsWith(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatStartsWith) const
{
	TArray<std::pair<FString, IConsoleObject*>> Found;
	{
		std::lock_guard Lock(Mutex);
		const FString Prefix = Lower(ThatStartsWith);
		for (const auto& [Key, Entry] : Objects)
			if (Key.StartsWith(Prefix, ESearchCase::CaseSensitive)) Found.Add({Entry.Name, Entry.Object.get()});
	}
	for (const auto& [Name, Object] : Found) Visitor.ExecuteIfBound(*Name, Object);
}

void FConsoleManager::SetOrPendConsoleVariable(const TCHAR* Name, const TCHAR* Value, EConsoleVariableFlags SetBy)
{
	{
		std::lock_guard Lock(Mutex);
		const FString Key = Lower(Name);
		auto It = Objects.find(Key);
		if (It == Objects.end())
		{
			if (Key.IsEmpty()) return;
			// A later set of a lower priority does not replace what is waiting.
			auto P = Pending.find(Key);
			// Equal priority replaces too, so the last of several sets from one source wins, as it
			// does in Set.
			if (P == Pending.end() || (uint32)(SetBy & ECVF_SetByMask) >= (uint32)P->second.SetBy)
				Pending[Key] = FPending{FString(Value ? Value : ""), SetBy & ECVF_SetByMask};
			UE_LOG(LogConsoleManager, Verbose, "%s=%s kept until the variable is registered", Name, Value ? Value : "");
			return;
		}
		if (!It->second.Object->AsVariable())
		{
			UE_LOG(LogConsoleManager, Warning, "'%s' is a console command, not a variable; '%s' ignored", Name, Value ? Value : "");
			return;
		}
	}
	// Looked up again because the lock was released and the variable may have been unregistered
	// since; Set itself must run unlocked for its callbacks.
	if (IConsoleVariable* Var = FindConsoleVariable(Name, false)) Var->Set(Value, SetBy);
}

// True means that the name was found, not that a value was accepted.
bool FConsoleManager::ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld)
{
	const FString Line = FString(Input ? Input : "").TrimStartAndEnd();
	if (Line.IsEmpty()) return false;
	// Rest points into Line's buffer and is advanced by Token, so Line must outlive it.
	const TCHAR* Rest = *Line;
	FString Name;
	FParse::Token(Rest, Name);
	const FString Args = FString(Rest).TrimStartAndEnd();

	IConsoleObject* Object = FindConsoleObject(*Name, false);
	if (!Object)
	{
		UE_LOG(LogConsoleManager, Warning, "Command not recognized: %s", *Line);
		if (&Ar != GLog) Ar.Logf("Command not recognized: %s", *Line);
		return false;
	}

	if (IConsoleCommand* Command = Object->AsCommand())
	{
		TArray<FString> ArgList;
		FString Token;
		for (const TCHAR* P = *Args; FParse::Token(P, Token, true);) ArgList.Add(Token);
		Command->Execute(ArgList, InWorld, Ar);
		return true;
	}

	IConsoleVariable* Var = Object->AsVariable();
	if (!Args.IsEmpty())
	{
		// Tested before quotes are removed, so a string variable can still be set to a question
		// mark by typing it in quotes.
		if (Args == "?")
		{
			Ar.Logf("%s: %s", *Name, Var->GetHelp());
			return true;
		}
		bool bQuoted = false;
		// Quotes also make an empty value possible: a bare name only prints, while a name followed
		// by "" sets an empty string.
		const FString Value = Args.TrimQuotes(&bQuoted);
		Var->Set(*Value, ECVF_SetByConsole);
	}
	// Read back after Set, so a refused value shows up as the old one.
	Ar.Logf("%s = %s", *Name, *Var->GetString());
	return true;
}
}

IConsoleManager& IConsoleManager::Get()
{
	// Never destroyed: variables of other objects unregister during static destruction.
	static FConsoleManager* Manager = new FConsoleManager;
	return *Manager;
}

// Goes through SetOrPendConsoleVariable, so it can run before the variables exist. A key with
// several values uses the last one.
void ApplyCVarSettingsFromIni(const TCHAR* SectionName, const FString& IniFilename, EConsoleVariableFlags SetBy)
{
	const FConfigSection* Section = GConfig->FindSection(SectionName, IniFilename);
	if (!Section) return;
	for (const FConfigEntry& E : Section->GetEntries())
	{
		if (E.Values.IsEmpty()) continue;
		IConsoleManager::Get().SetOrPendConsoleVariable(*E.Key.ToString(), *E.Values.Last(), SetBy);
	}
}

void ApplyConsoleVariablesFromEngineIni()
{
	// When a key is in both sections, the priority check decides as well as the order of these
	// calls.
	ApplyCVarSettingsFromIni("SystemSettings", GEngineIni, ECVF_SetBySystemSettingsIni);
	ApplyCVarSettingsFromIni("ConsoleVariables", GEngineIni, ECVF_SetByConsoleVariablesIni);
}
