/*
 * Keeps a process-wide list of view extensions and picks the active ones for a frame. The list
 * holds weak pointers, so registering does not keep an extension alive; its creator must.
 * GatherActiveExtensions drops dead entries, asks the living ones whether they are active and
 * returns strong references.
 */
#include "SceneViewExtension.h"
#include <algorithm>

namespace
{
struct FRegistry
{
	std::mutex Mutex;
	TArray<TWeakPtr<ISceneViewExtension>> Extensions;
};
FRegistry& Registry()
{
	static FRegistry R;
	return R;
}
}

IMPLEMENT_USTRUCT(FSceneViewExtensionIsActiveFunctor, "/Script/Engine")
{
	BF_PROPERTY(Guid, CPF_None);
}

bool FSceneViewExtensionBase::IsActiveThisFrame(const FSceneViewExtensionContext& Context) const
{
	// The first functor that gives an answer decides, even if it is false;
	// IsActiveThisFrame_Internal is asked only when none does.
	for (const FSceneViewExtensionIsActiveFunctor& Functor : IsActiveThisFrameFunctions)
	{
		const TOptional<bool> Answer = Functor(this, Context);
		if (Answer.IsSet()) return Answer.GetValue();
	}
	return IsActiveThisFrame_Internal(Context);
}

void FSceneViewExtensions::RegisterExtension(const TSharedRef<ISceneViewExtension>& Extension)
{
	std::lock_guard Lock(Registry().Mutex);
	Registry().Extensions.Add(TWeakPtr<ISceneViewExtension>(Extension));
}

TArray<FSceneViewExtensionRef> FSceneViewExtensions::GatherActiveExtensions(const FSceneViewExtensionContext& Context)
{
	TArray<TSharedPtr<ISceneViewExtension>> Alive;
	{
		std::lock_guard Lock(Registry().Mutex);
		TArray<TWeakPtr<ISceneViewExtension>>& List = Registry().Extensions;
		for (int32 I = 0; I < List.Num();)
		{
			TSharedPtr<ISceneViewExtension> Pinned = List[I].Pin();
			// The index stays put after a removal, because the next entry moves into this slot.
			if (!Pinned) { List.RemoveAt(I); continue; }
			Alive.Add(Pinned);
			++I;
		}
	}
	// Asked outside the lock: an answer may register or drop extensions.
	TArray<FSceneViewExtensionRef> Active;
	for (const TSharedPtr<ISceneViewExtension>& Extension : Alive)
		if (Extension->IsActiveThisFrame(Context)) Active.Add(Extension.ToSharedRef());
	// Highest priority first; extensions of equal priority keep their order of registration.
	std::stable_sort(Active.begin(), Active.end(),
		[](const FSceneViewExtensionRef& A, const FSceneViewExtensionRef& B) { return A->GetPriority() > B->GetPriority(); });
	return Active;
}

int32 FSceneViewExtensions::NumRegistered()
{
	std::lock_guard Lock(Registry().Mutex);
	int32 N = 0;
	for (const TWeakPtr<ISceneViewExtension>& W : Registry().Extensions) N += W.IsValid() ? 1 : 0;
	return N;
}
