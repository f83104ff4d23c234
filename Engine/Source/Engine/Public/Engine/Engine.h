#pragma once
#include "CoreMinimal.h"
#include "EngineGlobals.h"
#include "Engine/EngineTypes.h"
#include "Engine/WorldContext.h"
#include "Subsystems/SubsystemCollection.h"
#include "Subsystems/EngineSubsystem.h"
#include "UObject/BaseStructures.h"
#include <functional>
#include <memory>

class UGameViewportClient;
class UWorld;
class FOutputDevice;

// The engine object: world contexts, the game viewport, engine subsystems,
// on-screen debug messages, console commands of the engine and travel.
UCLASS(Abstract, Config = Engine)
class ENGINE_API UEngine : public UObject
{
	DECLARE_UCLASS(UEngine, UObject)
public:
	// One on-screen debug message.
	struct FScreenMessageString
	{
		uint64 Key = 0;
		FString ScreenMessage;
		FColor DisplayColor;
		float TimeToDisplay = 0.0f;
		float CurrentTimeDisplayed = 0.0f;
		FVector2D TextScale = FVector2D(1.0, 1.0);
		// Order of arrival, for newer-on-top display.
		uint64 Sequence = 0;
		bool bNewerOnTop = true;
	};

	UEngine();
	~UEngine() override;

	virtual void Init();
	virtual void Start() {}
	// Ends play in every world, tears down subsystems and the viewport.
	virtual void PreExit();
	virtual void Tick(float DeltaSeconds, bool bIdleMode);

	TObjectPtr<UGameViewportClient> GameViewport;

	// World contexts, in creation order. References stay valid until destroyed.
	const TArray<TUniquePtr<FWorldContext>>& GetWorldContexts() const { return WorldList; }
	FWorldContext& CreateNewWorldContext(EWorldType::Type WorldType);
	void DestroyWorldContext(UWorld* InWorld);
	FWorldContext* GetWorldContextFromWorld(const UWorld* InWorld);
	FWorldContext& GetWorldContextFromWorldChecked(const UWorld* InWorld);
	FWorldContext* GetWorldContextFromGameViewport(const UGameViewportClient* InViewport);
	UWorld* GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode = EGetWorldErrorMode::LogAndReturnNull) const;
	UWorld* GetWorldFromContextObjectChecked(const UObject* Object) const { return GetWorldFromContextObject(Object, EGetWorldErrorMode::Assert); }
	// The world of the game viewport, else of the first game context.
	UWorld* GetCurrentPlayWorld() const;

	// Engine subsystems: one of each native class derived from UEngineSubsystem.
	template <typename T> T* GetEngineSubsystem() const { return EngineSubsystemCollection.GetSubsystem<T>(); }
	USubsystem* GetEngineSubsystemBase(UClass* Class) const { return EngineSubsystemCollection.GetSubsystemBase(Class); }

	// On-screen debug messages. A message with a key replaces the one with the
	// same key; INDEX_NONE (or (uint64)-1) adds a message of its own. Messages
	// expire after TimeToDisplay seconds of frame time. They are kept whether
	// or not they are shown; "Engine.ShowOnScreenDebugMessages" shows them.
	void AddOnScreenDebugMessage(uint64 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage,
	                             bool bNewerOnTop = true, const FVector2D& TextScale = FVector2D(1.0, 1.0));
	void AddOnScreenDebugMessage(int32 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage,
	                             bool bNewerOnTop = true, const FVector2D& TextScale = FVector2D(1.0, 1.0));
	bool OnScreenDebugMessageExists(uint64 Key) const;
	const FScreenMessageString* FindOnScreenDebugMessage(uint64 Key) const;
	void RemoveOnScreenDebugMessage(uint64 Key);
	void ClearOnScreenDebugMessages();
	// Every live message, newest first.
	TArray<FScreenMessageString> GetOnScreenDebugMessages() const;
	static bool AreOnScreenDebugMessagesShown();
	bool bEnableOnScreenDebugMessages = true;

	// Engine console commands ("quit", "exit", "open <map>"), then the console
	// manager. True when the command was recognised.
	virtual bool Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar);

	// Travel: the request is taken up at the start of the next frame.
	void SetClientTravel(UWorld* InWorld, const TCHAR* NextURL, bool bAbsolute = true);
	// Opens a map now in the context: tears the old world down, collects
	// garbage, loads, initialises and begins play. False (with the reason) when
	// the map cannot be resolved or loaded.
	virtual bool LoadMap(FWorldContext& WorldContext, const FString& URL, FString& Error);
	// Makes a short map name ("L_Demo") a package name ("/Game/Maps/L_Demo").
	// False when it names no map.
	bool MakeSureMapNameIsValid(FString& InOutMapName) const;
	// How short map names become package names (set by the asset registry).
	static std::function<bool(FString& InOutName)> ResolveMapNameHook;

	void AddReferencedObjects(FReferenceCollector& Collector) override;

protected:
	void TickWorldTravel(FWorldContext& Context);
	void TeardownWorld(FWorldContext& Context, EEndPlayReason::Type Reason);
	void TickOnScreenDebugMessages(float DeltaSeconds);
	void MaybeCollectGarbage(float DeltaSeconds);

	TArray<TUniquePtr<FWorldContext>> WorldList;
	FSubsystemCollection<UEngineSubsystem> EngineSubsystemCollection;

private:
	TArray<FScreenMessageString> PriorityScreenMessages; // unkeyed
	TMap<uint64, FScreenMessageString> ScreenMessages;   // keyed
	uint64 NextMessageSequence = 0;
	float TimeSinceLastGarbageCollection = 0.0f;
	int32 NextWorldContextHandle = 0;
};
