#pragma once
#include "CoreMinimal.h"
#include "SceneViewExtensionContext.h"
#include "SceneViewExtensionHooks.h"
#include "SceneViewExtensionIsActiveFunctor.h"
#include "Templates/SharedPointer.h"
#include <mutex>
#include <type_traits>

class FSceneViewFamily;
class FSceneView;

// What the renderer asks of an extension for each view family it gathers
// the extension for. Every hook does nothing unless overridden.
class ISceneViewExtension
{
public:
	virtual ~ISceneViewExtension() = default;

	virtual void SetupViewFamily(FSceneViewFamily& InViewFamily) {}
	virtual void SetupView(FSceneViewFamily& InViewFamily, FSceneView& InView) {}
	virtual void BeginRenderViewFamily(FSceneViewFamily& InViewFamily) {}

	// The colour-grading LUT hook: add a callback to OutCallbacks to render
	// the view's LUT. Used only when exactly one callback is added in all.
	virtual void SubscribeToCombineLUTsPass(const FSceneView& View, TArray<FCombineLUTsPassCallback>& OutCallbacks, bool bIsPassEnabled) {}
	// The tone-mapper hook, under the same rule.
	virtual void SubscribeToTonemapPass(const FSceneView& View, TArray<FTonemapPassCallback>& OutCallbacks, bool bIsPassEnabled) {}

	// Gathered extensions are ordered by falling priority.
	virtual int32 GetPriority() const { return 0; }
	virtual bool IsActiveThisFrame(const FSceneViewExtensionContext& Context) const { return true; }
};

// Tag that only FSceneViewExtensions can make: extensions are made through
// FSceneViewExtensions::NewExtension so that they are registered.
class FAutoRegister
{
	friend class FSceneViewExtensions;
	FAutoRegister() = default;
};

// The base of extensions: a weak self-reference (shared-from-this) and the
// is-active functors, asked in order; the first set answer wins, else the
// extension's own IsActiveThisFrame_Internal.
class FSceneViewExtensionBase : public ISceneViewExtension, public TSharedFromThis<FSceneViewExtensionBase>
{
public:
	explicit FSceneViewExtensionBase(const FAutoRegister&) {}
	FSceneViewExtensionBase() = default;

	bool IsActiveThisFrame(const FSceneViewExtensionContext& Context) const final;

	TArray<FSceneViewExtensionIsActiveFunctor> IsActiveThisFrameFunctions;

protected:
	virtual bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const { return true; }
};

using FSceneViewExtensionRef = TSharedRef<ISceneViewExtension>;

// The registry of extensions. It holds them weakly: an extension lives as
// long as its owner (and any view family gathered while it was active) holds it.
class FSceneViewExtensions
{
public:
	// Makes an extension, connects its self-reference and registers it.
	template <typename TExtension, typename... TArgs>
	static TSharedRef<TExtension> NewExtension(TArgs&&... Args)
	{
		TSharedRef<TExtension> Extension = [&]
		{
			if constexpr (std::is_constructible_v<TExtension, const FAutoRegister&, TArgs&&...>)
				return MakeShared<TExtension>(FAutoRegister(), std::forward<TArgs>(Args)...);
			else
				return MakeShared<TExtension>(std::forward<TArgs>(Args)...);
		}();
		RegisterExtension(TSharedRef<ISceneViewExtension>(Extension));
		return Extension;
	}

	// The registered extensions still alive that answer active for Context,
	// by falling priority (equal priorities in registration order).
	static TArray<FSceneViewExtensionRef> GatherActiveExtensions(const FSceneViewExtensionContext& Context);
	// Live registered extensions (tests).
	static int32 NumRegistered();

private:
	static void RegisterExtension(const TSharedRef<ISceneViewExtension>& Extension);
};
