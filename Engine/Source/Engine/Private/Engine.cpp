/*
 * Runs the engine's worlds, each held by a context in WorldList, from map loading to teardown.
 * Travel is requested through SetClientTravel, which only records a URL in the context; the next
 * Tick hands it to LoadMap, which tears down the old world before loading the new one. Tick then
 * advances the worlds, ages the on-screen messages and collects garbage when due. The collection
 * timer is shared with TeardownWorld, which collects at once and restarts it.
 */
#include "Engine/Engine.h"
#include "AssetRegistry/IAssetRegistry.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/Level.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "EngineTrace.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Misc/OutputDevice.h"
#include "Misc/Parse.h"

namespace
{
TAutoConsoleVariable<int32> CVarShowOnScreenDebugMessages(TEXT("Engine.ShowOnScreenDebugMessages"), 0,
	TEXT("1 shows on-screen debug messages (they are also written to the log); 0 keeps them hidden."));
TAutoConsoleVariable<float> CVarTimeBetweenPurging(TEXT("gc.TimeBetweenPurgingPendingKillObjects"), 61.1f,
	TEXT("Seconds of frame time between garbage collections outside level changes."));
TAutoConsoleVariable<int32> CVarCollectGarbageEveryFrame(TEXT("gc.CollectGarbageEveryFrame"), 0,
	TEXT("1 collects garbage at the end of every frame."));

// This is also what -1 becomes when widened to uint64. Messages with this key go into a list
// instead of the keyed map, so they do not replace one another.
constexpr uint64 UnkeyedMessage = ~(uint64)0;

FString ShortMapName(const FString& PackageName)
{
	int32 Slash;
	return PackageName.FindLastChar('/', Slash) ? PackageName.RightChop(Slash + 1) : PackageName;
}

// "Map?a=1?b" -> "Map", "?a=1?b"
void SplitURL(const FString& URL, FString& OutMap, FString& OutOptions)
{
	// The question mark stays with the options, so map and options can be joined again by plain
	// concatenation.
	int32 Q = URL.Find("?");
	OutMap = (Q == INDEX_NONE ? URL : URL.Left(Q)).TrimStartAndEnd();
	OutOptions = Q == INDEX_NONE ? FString() : URL.Mid(Q);
}
}

std::function<bool(FString&)> UEngine::ResolveMapNameHook;

IMPLEMENT_UCLASS(UEngine, "/Script/Engine", CLASS_Abstract | CLASS_Config | CLASS_Transient, "Engine")
{
	BF_PROPERTY(GameViewport, CPF_Transient);
}

void FWorldContext::SetCurrentWorld(UWorld* World) { ThisCurrentWorld = World; }

UEngine::UEngine() = default;
UEngine::~UEngine() = default;

void UEngine::Init()
{
	EngineSubsystemCollection.Initialize(this);
}

void UEngine::PreExit()
{
	// Worlds end while the subsystems are still initialized, so code run by EndPlay can use them.
	for (const TUniquePtr<FWorldContext>& Context : WorldList)
		if (Context->World()) TeardownWorld(*Context, EEndPlayReason::Quit);
	EngineSubsystemCollection.Deinitialize();
	ClearOnScreenDebugMessages();
}

void UEngine::Tick(float DeltaSeconds, bool bIdleMode)
{
	// Code run by a tick may create contexts and so reallocate WorldList; the loops therefore walk
	// a copied list of pointers, and a new context gets its first tick in the next frame. Travel
	// comes first, so a freshly loaded world already ticks in this frame.
	TArray<FWorldContext*> Contexts;
	for (const TUniquePtr<FWorldContext>& Context : WorldList) Contexts.Add(Context.get());
	for (FWorldContext* Context : Contexts) TickWorldTravel(*Context);
	for (FWorldContext* Context : Contexts)
		if (UWorld* World = Context->World()) World->Tick(LEVELTICK_All, DeltaSeconds);
	TickOnScreenDebugMessages(DeltaSeconds);
	MaybeCollectGarbage(DeltaSeconds);
}

// The contexts are held by unique pointers, so the returned reference stays valid when WorldList
// grows; it ends when the context is destroyed.
FWorldContext& UEngine::CreateNewWorldContext(EWorldType::Type WorldType)
{
	WorldList.Add(MakeUnique<FWorldContext>());
	FWorldContext& Context = *WorldList.Last();
	Context.WorldType = WorldType;
	Context.ContextHandle = FName(FString::Printf("Context_%d", NextWorldContextHandle++));
	return Context;
}

void UEngine::DestroyWorldContext(UWorld* InWorld)
{
	// The match is by world alone, so null removes each context that currently has no world.
	WorldList.RemoveAll([InWorld](const TUniquePtr<FWorldContext>& C) { return C->World() == InWorld; });
}

FWorldContext* UEngine::GetWorldContextFromWorld(const UWorld* InWorld)
{
	// Without this test null would match a context that has no world.
	if (!InWorld) return nullptr;
	for (const TUniquePtr<FWorldContext>& Context : WorldList)
		if (Context->World() == InWorld) return Context.get();
	return nullptr;
}

FWorldContext& UEngine::GetWorldContextFromWorldChecked(const UWorld* InWorld)
{
	FWorldContext* Context = GetWorldContextFromWorld(InWorld);
	checkf(Context, "no world context for %s", InWorld ? *InWorld->GetName() : "null");
	return *Context;
}

FWorldContext* UEngine::GetWorldContextFromGameViewport(const UGameViewportClient* InViewport)
{
	for (const TUniquePtr<FWorldContext>& Context : WorldList)
		if (InViewport && Context->GameViewport == InViewport) return Context.get();
	return nullptr;
}

// A null object and an object without a world are treated alike: Assert stops the program,
// LogAndReturnNull warns, and other modes return null silently.
UWorld* UEngine::GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const
{
	if (!Object)
	{
		checkf(ErrorMode != EGetWorldErrorMode::Assert, "a null world context object");
		if (ErrorMode == EGetWorldErrorMode::LogAndReturnNull)
			UE_LOG(LogEngine, Warning, "A null object was passed as a world context object");
		return nullptr;
	}
	UWorld* World = Object->GetWorld();
	if (!World)
	{
		checkf(ErrorMode != EGetWorldErrorMode::Assert, "no world for %s", *Object->GetName());
		if (ErrorMode == EGetWorldErrorMode::LogAndReturnNull)
			UE_LOG(LogEngine, Warning, "No world was found for the world context object %s", *Object->GetPathName());
	}
	return World;
}

// The viewport's world takes precedence; without one, the first Game context that has a world
// decides.
UWorld* UEngine::GetCurrentPlayWorld() const
{
	if (GameViewport && GameViewport->GetWorld()) return GameViewport->GetWorld();
	for (const TUniquePtr<FWorldContext>& Context : WorldList)
		if (Context->WorldType == EWorldType::Game && Context->World()) return Context->World();
	return nullptr;
}

// ---------------------------------------------------------------------------
// On-screen debug messages

void UEngine::AddOnScreenDebugMessage(uint64 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage,
                                      bool bNewerOnTop, const FVector2D& TextScale)
{
	if (!bEnableOnScreenDebugMessages) return;
	FScreenMessageString Message;
	Message.Key = Key;
	Message.ScreenMessage = DebugMessage;
	Message.DisplayColor = DisplayColor;
	Message.TimeToDisplay = TimeToDisplay;
	Message.TextScale = TextScale;
	Message.Sequence = NextMessageSequence++;
	Message.bNewerOnTop = bNewerOnTop;
	if (Key == UnkeyedMessage) PriorityScreenMessages.Add(Message);
	else ScreenMessages.Add(Key, Message);
	// Messages are stored and traced even while the console variable hides them; only the log line
	// depends on it. The trace gives -1 as the key of an unkeyed message.
	FEngineTrace::Event("OnScreenMessage", {{"key", Key == UnkeyedMessage ? (int64)-1 : (int64)Key}, {"text", *DebugMessage}});
	if (AreOnScreenDebugMessagesShown()) UE_LOG(LogEngine, Display, "%s", *DebugMessage);
}

void UEngine::AddOnScreenDebugMessage(int32 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage,
                                      bool bNewerOnTop, const FVector2D& TextScale)
{
	AddOnScreenDebugMessage(Key == INDEX_NONE ? UnkeyedMessage : (uint64)Key, TimeToDisplay, DisplayColor, DebugMessage, bNewerOnTop, TextScale);
}

bool UEngine::OnScreenDebugMessageExists(uint64 Key) const { return ScreenMessages.Find(Key) != nullptr; }

const UEngine::FScreenMessageString* UEngine::FindOnScreenDebugMessage(uint64 Key) const { return ScreenMessages.Find(Key); }

void UEngine::RemoveOnScreenDebugMessage(uint64 Key) { ScreenMessages.Remove(Key); }

void UEngine::ClearOnScreenDebugMessages()
{
	ScreenMessages.Empty();
	PriorityScreenMessages.Empty();
}

TArray<UEngine::FScreenMessageString> UEngine::GetOnScreenDebugMessages() const
{
	TArray<FScreenMessageString> All = PriorityScreenMessages;
	for (const auto& [Key, Message] : ScreenMessages) All.Add(Message);
	All.Sort([](const FScreenMessageString& A, const FScreenMessageString& B) { return A.Sequence > B.Sequence; });
	return All;
}

bool UEngine::AreOnScreenDebugMessagesShown() { return CVarShowOnScreenDebugMessages.GetValueOnGameThread() != 0; }

void UEngine::TickOnScreenDebugMessages(float DeltaSeconds)
{
	// The predicate also advances the message's clock, so it must run exactly once per message and
	// frame. A message shown for 2 seconds goes on the fourth tick of 0.5 seconds; one with time 0
	// goes on the next tick.
	auto Expired = [DeltaSeconds](FScreenMessageString& M) {
		M.CurrentTimeDisplayed += DeltaSeconds;
		return M.CurrentTimeDisplayed >= M.TimeToDisplay;
	};
	PriorityScreenMessages.RemoveAll(Expired);
	for (auto It = ScreenMessages.begin(); It != ScreenMessages.end();)
		It = Expired(It->second) ? ScreenMessages.erase(It) : std::next(It);
}

void UEngine::MaybeCollectGarbage(float DeltaSeconds)
{
	// Frame time adds up until it reaches the limit. With the default 61.1 and frames of 0.5
	// seconds, frame 122 stands at 61.0 and frame 123, at 61.5, collects.
	TimeSinceLastGarbageCollection += DeltaSeconds;
	if (CVarCollectGarbageEveryFrame.GetValueOnGameThread() != 0 ||
	    TimeSinceLastGarbageCollection >= CVarTimeBetweenPurging.GetValueOnGameThread())
	{
		CollectGarbage();
		TimeSinceLastGarbageCollection = 0.0f;
	}
}

// ---------------------------------------------------------------------------
// Commands and travel

bool UEngine::Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar)
{
	const FString Line = FString(Cmd ? Cmd : "").TrimStartAndEnd();
	const TCHAR* Str = *Line;
	if (FParse::Command(Str, "QUIT") || FParse::Command(Str, "EXIT"))
	{
		FEngineTrace::Event("QuitRequested", {{"command", *Line}});
		Ar.Log("Closing by request");
		RequestEngineExit(FString("\"") + *Line + "\" command");
		return true;
	}
	if (FParse::Command(Str, "OPEN"))
	{
		// A match in FParse::Command moves Str past the word, so Token reads the map name. Bad
		// arguments still return true, because the command was recognized and must not go on to
		// the console.
		FString MapName;
		if (!FParse::Token(Str, MapName, false) || !InWorld)
		{
			Ar.Log("OPEN needs a map name and a world");
			return true;
		}
		SetClientTravel(InWorld, *MapName, true);
		return true;
	}
	return IConsoleManager::Get().ProcessUserConsoleInput(*Line, Ar, InWorld);
}

void UEngine::SetClientTravel(UWorld* InWorld, const TCHAR* NextURL, bool bAbsolute)
{
	FWorldContext* Context = GetWorldContextFromWorld(InWorld);
	if (!Context)
	{
		UE_LOG(LogEngine, Warning, "Travel to %s ignored: the world has no engine context", NextURL);
		return;
	}
	FString Map, Options;
	SplitURL(NextURL, Map, Options);
	// Relative travel puts the last loaded map's options in front: after "?a=1", travelling to
	// "L?b=2" gives "L?a=1?b=2".
	if (!bAbsolute) Options = Context->LastOptions + Options;
	Context->TravelURL = Map + Options;
	Context->bTravelPending = true;
}

void UEngine::TickWorldTravel(FWorldContext& Context)
{
	if (!Context.bTravelPending) return;
	const FString URL = Context.TravelURL;
	// The request is cleared before loading, so a failed map is not retried every frame, and a
	// travel requested while the new world starts up survives until the next tick.
	Context.TravelURL.Empty();
	Context.bTravelPending = false;
	FString Error;
	if (!LoadMap(Context, URL, Error)) UE_LOG(LogEngine, Error, "Travel to '%s' failed: %s", *URL, *Error);
}

// Turns a short name, package path or object path into a package path, writing InOutMapName only
// on success. A name starting with a slash is not checked for existence; LoadMap finds out when it
// loads the object.
bool UEngine::MakeSureMapNameIsValid(FString& InOutMapName) const
{
	FString Name = InOutMapName.TrimStartAndEnd();
	// An object path names its package: "/Game/Maps/L.L" -> "/Game/Maps/L".
	int32 Slash = INDEX_NONE, Dot = INDEX_NONE;
	Name.FindLastChar('/', Slash);
	// Only a dot after the last slash starts an object name, so "/Game/v1.0/L" stays whole.
	if (Name.FindLastChar('.', Dot) && Dot > Slash) Name = Name.Left(Dot);
	if (Name.IsEmpty() || Name.Contains("..") || Name.Contains("\\")) return false;
	if (Name.StartsWith("/"))
	{
		InOutMapName = Name;
		return true;
	}
	if (Name.Contains("/")) return false;
	// Short names: packages made in code first (tests), then the asset registry.
	if (ResolveMapNameHook && ResolveMapNameHook(Name))
	{
		InOutMapName = Name;
		return true;
	}
	TArray<FName> Packages = IAssetRegistry::Get().GetPackagesByShortName(FName(Name));
	if (Packages.IsEmpty()) return false;
	InOutMapName = Packages[0].ToString();
	return true;
}

// Play ends while the world is still current in its context. The players' controllers, the context
// and the viewport must let go of the world before CollectGarbage, since AddReferencedObjects
// would otherwise still report it. A context without a world is left alone, with no collection.
void UEngine::TeardownWorld(FWorldContext& Context, EEndPlayReason::Type Reason)
{
	UWorld* OldWorld = Context.World();
	if (!OldWorld) return;
	if (Context.GameViewport) Context.GameViewport->NotifyLevelChange();
	OldWorld->BeginTearingDown();
	OldWorld->EndPlay(Reason);
	if (Context.OwningGameInstance)
		for (ULocalPlayer* Player : Context.OwningGameInstance->GetLocalPlayers())
			if (Player) Player->PlayerController = nullptr;
	OldWorld->CleanupWorld();
	OldWorld->MarkWorldAsGarbage();
	Context.SetCurrentWorld(nullptr);
	if (Context.GameViewport) Context.GameViewport->World = nullptr;
	CollectGarbage();
	TimeSinceLastGarbageCollection = 0.0f;
}

bool UEngine::LoadMap(FWorldContext& Context, const FString& URL, FString& Error)
{
	FString PackageName, Options;
	SplitURL(URL, PackageName, Options);
	const FString RequestedName = PackageName;
	// A bad name is refused before the teardown, so the current world keeps running. Any failure
	// after the teardown leaves the context without a world.
	if (!MakeSureMapNameIsValid(PackageName))
	{
		Error = FString::Printf("no map is named '%s'", *RequestedName);
		return false;
	}
	UE_LOG(LogLoad, Log, "LoadMap: %s%s", *PackageName, *Options);

	TeardownWorld(Context, EEndPlayReason::LevelTransition);

	// The world object carries the package's short name: "/Game/Maps/L" is loaded as
	// "/Game/Maps/L.L".
	const FString MapName = ShortMapName(PackageName);
	const FString ObjectPath = PackageName + "." + MapName;
	UWorld* NewWorld = LoadObject<UWorld>(nullptr, *ObjectPath);
	if (!NewWorld)
	{
		Error = FString::Printf("the map %s could not be loaded", *ObjectPath);
		return false;
	}
	// Loading can return a world that already exists, and one that is initialized or belongs to a
	// context must not be started again.
	if (NewWorld->bIsWorldInitialized || GetWorldContextFromWorld(NewWorld))
	{
		Error = FString::Printf("the world %s is already in use", *ObjectPath);
		return false;
	}
	// Type, game instance and context are set before InitWorld, so code it runs can already find
	// them.
	NewWorld->WorldType = Context.WorldType;
	NewWorld->OwningGameInstance = Context.OwningGameInstance;
	Context.SetCurrentWorld(NewWorld);
	if (Context.GameViewport) Context.GameViewport->World = NewWorld;

	NewWorld->InitWorld();
	FEngineTrace::Event("LevelOpened", {{"map", *MapName}, {"package", *PackageName}});
	// The game mode is set before actors are initialized and players log in, and the players are
	// in before BeginPlay. A failed login is only logged; the map still opens.
	NewWorld->SetGameMode(Options);
	NewWorld->InitializeActorsForPlay(MapName, Options);
	NewWorld->UpdateLevelStreaming();
	if (Context.OwningGameInstance)
		for (ULocalPlayer* Player : Context.OwningGameInstance->GetLocalPlayers())
		{
			FString LoginError;
			if (Player && !NewWorld->SpawnPlayActor(Player, Options, LoginError))
				UE_LOG(LogLoad, Error, "Could not log the local player in to %s: %s", *MapName, *LoginError);
		}
	NewWorld->BeginPlay();
	// Only a completed load updates these, so relative travel builds on the options of the last
	// map that opened.
	Context.LastMapName = PackageName;
	Context.LastOptions = Options;
	return true;
}

void UEngine::AddReferencedObjects(FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(Collector);
	// Contexts are not objects the collector visits itself, so their current worlds are reported
	// here to keep them alive.
	for (const TUniquePtr<FWorldContext>& Context : WorldList) Collector.AddReferencedObject(Context->ThisCurrentWorld);
	EngineSubsystemCollection.AddReferencedObjects(Collector);
}
