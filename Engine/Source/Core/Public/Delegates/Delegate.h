/*
 * Stores callables behind a common signature, one per TDelegate and a list of them in
 * TMulticastDelegate. Each Bind call wraps its target and payload into one callable and hands it
 * to Emplace, which builds it in the delegate's own buffer or on the heap; Execute then calls it
 * through the IInst interface. The multicast form gives each binding a handle for later removal.
 * While a broadcast runs, additions wait in Pending and removed entries keep their slots, so the
 * list being walked neither grows nor shrinks. The outermost broadcast tidies up both at its end.
 */
#pragma once
#include "Delegates/DelegateBase.h"
#include "Containers/Array.h"
#include "Templates/SharedPointer.h"
#include "Misc/AssertionMacros.h"
#include <mutex>

// Declared without a body, so a type that is not a function signature fails to compile.
template <typename FuncType> class TDelegate;

// Single-cast delegate. Copying copies the binding (the copy owns its own
// callable); moving hands the binding over and leaves the source unbound.
template <typename R, typename... Args>
class TDelegate<R(Args...)>
{
	using IInst = DelegateDetail::IInstance<R, Args...>;

public:
	using RetValType = R;

	TDelegate() = default;
	~TDelegate() { Unbind(); }
	TDelegate(std::nullptr_t) {}
	TDelegate(const TDelegate& O) { CopyFrom(O); }
	TDelegate(TDelegate&& O) noexcept { MoveFrom(O); }
	TDelegate& operator=(const TDelegate& O)
	{
		// Without the self test, Unbind would destroy the callable about to be copied.
		if (this != &O) { Unbind(); CopyFrom(O); }
		return *this;
	}
	TDelegate& operator=(TDelegate&& O) noexcept
	{
		if (this != &O) { Unbind(); MoveFrom(O); }
		return *this;
	}

	template <typename F, typename... P>
	static TDelegate CreateLambda(F&& Func, P... Payload) { TDelegate D; D.BindLambda(std::forward<F>(Func), Payload...); return D; }
	template <typename... P>
	static TDelegate CreateStatic(R (*Func)(Args..., P...), P... Payload) { TDelegate D; D.BindStatic(Func, Payload...); return D; }
	template <typename U, typename M, typename... P>
	static TDelegate CreateUObject(U* Obj, M Method, P... Payload) { TDelegate D; D.BindUObject(Obj, Method, Payload...); return D; }
	template <typename U, typename M, typename... P>
	static TDelegate CreateRaw(U* Obj, M Method, P... Payload) { TDelegate D; D.BindRaw(Obj, Method, Payload...); return D; }
	template <typename U, typename M, typename... P>
	static TDelegate CreateSP(const TSharedRef<U>& Obj, M Method, P... Payload) { TDelegate D; D.BindSP(Obj, Method, Payload...); return D; }
	template <typename U, typename M, typename... P>
	static TDelegate CreateSP(U* Obj, M Method, P... Payload) { TDelegate D; D.BindSP(Obj, Method, Payload...); return D; }
	template <typename U, typename F, typename... P>
	static TDelegate CreateWeakLambda(U* Obj, F&& Func, P... Payload) { TDelegate D; D.BindWeakLambda(Obj, std::forward<F>(Func), Payload...); return D; }

	template <typename F, typename... P>
	void BindLambda(F&& Func, P... Payload)
	{
		auto Call = MakeCall(std::forward<F>(Func), Payload...);
		Emplace<DelegateDetail::TLambdaInstance<decltype(Call), R, Args...>>(std::move(Call));
	}
	// P is deduced from both the function and the payload, so the payload types must match the
	// function's trailing parameters exactly.
	template <typename... P>
	void BindStatic(R (*Func)(Args..., P...), P... Payload)
	{
		auto Call = MakeCall(Func, Payload...);
		Emplace<DelegateDetail::TLambdaInstance<decltype(Call), R, Args...>>(std::move(Call));
	}
	// Keeps a bare pointer, so the object must outlive the binding or be unbound first.
	template <typename U, typename M, typename... P>
	void BindRaw(U* Obj, M Method, P... Payload)
	{
		auto Call = MakeMethodCall(Obj, Method, Payload...);
		Emplace<DelegateDetail::TRawInstance<decltype(Call), R, Args...>>(static_cast<const void*>(Obj), std::move(Call));
	}
	// Held weakly: the binding reads as unbound once the object is gone.
	template <typename U, typename M, typename... P>
	void BindUObject(U* Obj, M Method, P... Payload)
	{
		auto Call = MakeMethodCall(Obj, Method, Payload...);
		using W = TWeakObjectPtr<std::remove_const_t<U>>;
		// The weak pointer type is built on the non-const class, so const is cast away for it; the
		// call itself still uses Obj with its original constness.
		Emplace<DelegateDetail::TWeakInstance<W, decltype(Call), R, Args...>>(W(const_cast<std::remove_const_t<U>*>(Obj)),
			static_cast<const void*>(Obj), std::move(Call));
	}
	// Obj is not passed to Func. It ties the binding to the object's lifetime and lets RemoveAll
	// find it by address.
	template <typename U, typename F, typename... P>
	void BindWeakLambda(U* Obj, F&& Func, P... Payload)
	{
		auto Call = MakeCall(std::forward<F>(Func), Payload...);
		using W = TWeakObjectPtr<std::remove_const_t<U>>;
		Emplace<DelegateDetail::TWeakInstance<W, decltype(Call), R, Args...>>(W(const_cast<std::remove_const_t<U>*>(Obj)),
			static_cast<const void*>(Obj), std::move(Call));
	}
	template <typename U, typename M, typename... P>
	void BindSP(const TSharedRef<U>& Obj, M Method, P... Payload)
	{
		U* Raw = &Obj.Get();
		auto Call = MakeMethodCall(Raw, Method, Payload...);
		using W = TWeakPtr<U>;
		// The callable holds a raw pointer and the instance a weak one, so the binding does not
		// keep the object alive.
		Emplace<DelegateDetail::TWeakInstance<W, decltype(Call), R, Args...>>(W(Obj), static_cast<const void*>(Raw), std::move(Call));
	}
	// U must provide AsShared, and the object must already be owned by a shared pointer.
	template <typename U, typename M, typename... P>
	void BindSP(U* Obj, M Method, P... Payload) { BindSP(Obj->AsShared(), Method, Payload...); }

	// A non-null Inst is not enough, since a weakly held target may be gone.
	bool IsBound() const { return Inst && Inst->IsSafeToExecute(); }
	// Compares addresses without asking whether the object is still alive. An unbound delegate
	// gives false even for null.
	bool IsBoundToObject(const void* Obj) const { return Inst && Inst->GetBoundObject() == Obj; }
	const void* GetBoundObject() const { return Inst ? Inst->GetBoundObject() : nullptr; }
	bool IsHeapAllocated() const { return Inst && !IsInline(); }

	R Execute(Args... A) const
	{
		checkf(IsBound(), "Execute on an unbound delegate");
		return Inst->Execute(std::forward<Args>(A)...);
	}
	// Offered for void delegates alone, since a skipped call would have no value to return. The
	// extra RR parameter makes the condition part of template substitution, so other return types
	// just lose the method.
	template <typename RR = R, typename = std::enable_if_t<std::is_void_v<RR>>>
	bool ExecuteIfBound(Args... A) const
	{
		if (!IsBound()) return false;
		Inst->Execute(std::forward<Args>(A)...);
		return true;
	}

	void Unbind()
	{
		if (!Inst) return;
		// An inline instance lives in Storage, so its destructor is run by hand and the memory is
		// not freed.
		if (IsInline()) Inst->~IInst();
		else delete Inst;
		// Marks the delegate as empty, so a second Unbind, such as the destructor's, does nothing.
		Inst = nullptr;
	}

private:
	template <typename F, typename... P>
	static auto MakeCall(F&& Func, P... Payload)
	{
		// Without a payload the callable is stored as it is, with no wrapper or empty tuple adding
		// to its size.
		if constexpr (sizeof...(P) == 0)
			return std::decay_t<F>(std::forward<F>(Func));
		else
			return [Func = std::decay_t<F>(std::forward<F>(Func)), Pay = std::make_tuple(Payload...)](Args... A) mutable -> R {
				// Payload values follow the call's own arguments: calling with 1 and a payload of
				// 7 runs Func(1, 7). They are passed as references to the stored tuple, so a
				// function taking them by reference can change them for later calls.
				return std::apply([&](auto&... Ps) -> R { return Func(std::forward<Args>(A)..., Ps...); }, Pay);
			};
	}
	template <typename U, typename M, typename... P>
	static auto MakeMethodCall(U* Obj, M Method, P... Payload)
	{
		// Obj is captured as a plain pointer; any lifetime tracking belongs to the instance type
		// chosen by the Bind method.
		return [Obj, Method, Pay = std::make_tuple(Payload...)](Args... A) mutable -> R {
			return std::apply([&](auto&... Ps) -> R { return (Obj->*Method)(std::forward<Args>(A)..., Ps...); }, Pay);
		};
	}

	template <typename T, typename... C>
	void Emplace(C&&... Ctor)
	{
		// The old binding must go first, because the new one may be built in the same Storage.
		Unbind();
		// Both size and alignment must fit the buffer; anything larger or more strictly aligned
		// goes on the heap.
		if constexpr (sizeof(T) <= DelegateDetail::InlineBytes && alignof(T) <= alignof(std::max_align_t))
			Inst = new (Storage) T(std::forward<C>(Ctor)...);
		else
			Inst = new T(std::forward<C>(Ctor)...);
	}
	// The address alone tells where the instance lives, so no flag is needed. This relies on the
	// IInst part sitting at the start of the instance.
	bool IsInline() const { return static_cast<const void*>(Inst) == static_cast<const void*>(Storage); }
	void CopyFrom(const TDelegate& O)
	{
		if (!O.Inst) return;
		// An inline source fits this buffer too, as both have the same size; for a heap source
		// null is passed in place of a buffer.
		Inst = O.Inst->CloneInto(O.IsInline() ? Storage : nullptr);
	}
	// Expects this delegate to be empty, which the constructor and the assignment's Unbind ensure.
	void MoveFrom(TDelegate& O)
	{
		if (!O.Inst) return;
		if (O.IsInline())
		{
			// An inline instance is part of O, so its pointer cannot be taken over; it is moved
			// into this buffer and the remains in O are then destroyed.
			Inst = O.Inst->MoveInto(Storage);
			O.Unbind();
		}
		else
		{
			Inst = O.Inst;
			// Clearing the pointer leaves one owner, so the instance is not deleted twice.
			O.Inst = nullptr;
		}
	}

	// Aligned for std::max_align_t to match the test in Emplace. Its bytes hold an object just
	// while Inst points here.
	alignas(std::max_align_t) unsigned char Storage[DelegateDetail::InlineBytes];
	IInst* Inst = nullptr;
};

// Multicast delegate: bindings in the order added, each with a handle.
// Bindings added during a broadcast are first called by the next broadcast;
// bindings removed during a broadcast are not called after their removal.
template <typename FuncType> class TMulticastDelegate;

template <typename... Args>
class TMulticastDelegate<void(Args...)>
{
public:
	using FDelegate = TDelegate<void(Args...)>;

	// The handle is returned at once even when the binding waits in Pending, so it can be removed
	// before its first call.
	FDelegateHandle Add(FDelegate&& D)
	{
		FDelegateHandle H(FDelegateHandle::GenerateNewHandle);
		// Adding to Entries now could move its storage while Broadcast holds a reference into it.
		if (BroadcastDepth > 0) Pending.Add(FEntry{H, std::move(D)});
		else Entries.Add(FEntry{H, std::move(D)});
		return H;
	}
	FDelegateHandle Add(const FDelegate& D) { return Add(FDelegate(D)); }
	template <typename F, typename... P> FDelegateHandle AddLambda(F&& Func, P... Pay) { return Add(FDelegate::CreateLambda(std::forward<F>(Func), Pay...)); }
	template <typename... P> FDelegateHandle AddStatic(void (*Func)(Args..., P...), P... Pay) { return Add(FDelegate::CreateStatic(Func, Pay...)); }
	template <typename U, typename M, typename... P> FDelegateHandle AddUObject(U* Obj, M Method, P... Pay) { return Add(FDelegate::CreateUObject(Obj, Method, Pay...)); }
	template <typename U, typename M, typename... P> FDelegateHandle AddRaw(U* Obj, M Method, P... Pay) { return Add(FDelegate::CreateRaw(Obj, Method, Pay...)); }
	template <typename U, typename M, typename... P> FDelegateHandle AddSP(const TSharedRef<U>& Obj, M Method, P... Pay) { return Add(FDelegate::CreateSP(Obj, Method, Pay...)); }
	template <typename U, typename F, typename... P> FDelegateHandle AddWeakLambda(U* Obj, F&& Func, P... Pay) { return Add(FDelegate::CreateWeakLambda(Obj, std::forward<F>(Func), Pay...)); }

	// Searches the waiting bindings too, and returns false if neither list has the handle.
	bool Remove(FDelegateHandle H)
	{
		for (TArray<FEntry>* List : {&Entries, &Pending})
			for (int32 I = 0; I < List->Num(); ++I)
				if ((*List)[I].Handle == H) { RemoveAtIndex(*List, I); return true; }
		return false;
	}
	// Returns the number removed from both lists. Each list is walked from the end because an
	// erase shifts the later elements down. Slots emptied earlier in a broadcast are unbound, so
	// they are not counted again.
	int32 RemoveAll(const void* Object)
	{
		int32 Count = 0;
		for (TArray<FEntry>* List : {&Entries, &Pending})
			for (int32 I = List->Num() - 1; I >= 0; --I)
				if ((*List)[I].Delegate.IsBoundToObject(Object)) { RemoveAtIndex(*List, I); ++Count; }
		return Count;
	}
	void Clear()
	{
		for (TArray<FEntry>* List : {&Entries, &Pending})
			for (int32 I = List->Num() - 1; I >= 0; --I) RemoveAtIndex(*List, I);
	}
	// Bindings still in Pending do not count until the broadcast ends, and neither do those whose
	// weak target is gone.
	bool IsBound() const
	{
		for (const FEntry& E : Entries) if (E.Delegate.IsBound()) return true;
		return false;
	}
	int32 NumBindings() const { return Entries.Num() + Pending.Num(); }

	void Broadcast(Args... A) const
	{
		// Broadcasting is const to callers, but the depth counter and the cleanup must change the
		// lists.
		auto& Self = const_cast<TMulticastDelegate&>(*this);
		++Self.BroadcastDepth;
		const int32 N = Entries.Num();
		for (int32 I = 0; I < N; ++I)
		{
			const FDelegate& D = Entries[I].Delegate;
			// Arguments are passed on without being moved, so an early binding cannot leave later
			// ones with emptied values. Removed and expired entries both fail IsBound and are
			// skipped.
			if (D.IsBound()) D.Execute(A...);
		}
		// A binding may broadcast again on the same delegate. The inner call brings the depth from
		// 2 to 1 and leaves the lists alone, since the outer loop is still walking them.
		if (--Self.BroadcastDepth == 0)
		{
			// Drops the slots emptied by removals. Expired weak bindings still have valid handles,
			// so they stay until removed explicitly.
			Self.Entries.RemoveAll([](const FEntry& E) { return !E.Handle.IsValid(); });
			// Appending after the cleanup keeps the order in which bindings were added.
			for (FEntry& E : Self.Pending) Self.Entries.Add(std::move(E));
			Self.Pending.Reset();
		}
	}

private:
	struct FEntry
	{
		FDelegateHandle Handle;
		FDelegate Delegate;
	};
	// Pending is not walked by Broadcast, so its entries can be erased at once, even during one.
	void RemoveAtIndex(TArray<FEntry>& List, int32 I)
	{
		if (BroadcastDepth > 0 && &List == &Entries)
		{
			// Keep the slot until the broadcast ends; it is no longer called.
			List[I].Handle.Reset();
			// Destroys the callable now, along with anything it captured; just the empty slot
			// remains.
			List[I].Delegate.Unbind();
		}
		else List.RemoveAt(I);
	}
	TArray<FEntry> Entries;
	TArray<FEntry> Pending;
	// Counts nested broadcasts; above zero, Entries must keep its size.
	int32 BroadcastDepth = 0;
};

// A multicast delegate whose bindings are added and removed under a lock.
template <typename FuncType> class TTSMulticastDelegate;
template <typename... Args>
class TTSMulticastDelegate<void(Args...)> : public TMulticastDelegate<void(Args...)>
{
	using Super = TMulticastDelegate<void(Args...)>;

public:
	// Hides the base class's Add overloads, so the helpers below go through the lock.
	FDelegateHandle Add(typename Super::FDelegate&& D) { std::lock_guard L(Mutex); return Super::Add(std::move(D)); }
	template <typename U, typename M> FDelegateHandle AddUObject(U* Obj, M Method) { return Add(Super::FDelegate::CreateUObject(Obj, Method)); }
	template <typename F> FDelegateHandle AddLambda(F&& Func) { return Add(Super::FDelegate::CreateLambda(std::forward<F>(Func))); }
	bool Remove(FDelegateHandle H) { std::lock_guard L(Mutex); return Super::Remove(H); }

private:
	// Recursive, so a thread that already holds the lock can enter Add or Remove again without
	// deadlocking itself.
	std::recursive_mutex Mutex;
};

using FSimpleDelegate = TDelegate<void()>;
using FSimpleMulticastDelegate = TMulticastDelegate<void()>;

// These macros declare aliases, not new types, so two names with the same signature are
// interchangeable. The semicolon is part of the macro.
#define DECLARE_DELEGATE(N) using N = TDelegate<void()>;
#define DECLARE_DELEGATE_OneParam(N, P1) using N = TDelegate<void(P1)>;
#define DECLARE_DELEGATE_TwoParams(N, P1, P2) using N = TDelegate<void(P1, P2)>;
#define DECLARE_DELEGATE_ThreeParams(N, P1, P2, P3) using N = TDelegate<void(P1, P2, P3)>;
#define DECLARE_DELEGATE_FourParams(N, P1, P2, P3, P4) using N = TDelegate<void(P1, P2, P3, P4)>;
#define DECLARE_DELEGATE_FiveParams(N, P1, P2, P3, P4, P5) using N = TDelegate<void(P1, P2, P3, P4, P5)>;
#define DECLARE_DELEGATE_RetVal(R, N) using N = TDelegate<R()>;
#define DECLARE_DELEGATE_RetVal_OneParam(R, N, P1) using N = TDelegate<R(P1)>;
#define DECLARE_DELEGATE_RetVal_TwoParams(R, N, P1, P2) using N = TDelegate<R(P1, P2)>;
#define DECLARE_DELEGATE_RetVal_ThreeParams(R, N, P1, P2, P3) using N = TDelegate<R(P1, P2, P3)>;
// Multicast forms have no return-value variant, because TMulticastDelegate is defined for void
// signatures alone.
#define DECLARE_MULTICAST_DELEGATE(N) using N = TMulticastDelegate<void()>;
#define DECLARE_MULTICAST_DELEGATE_OneParam(N, P1) using N = TMulticastDelegate<void(P1)>;
#define DECLARE_MULTICAST_DELEGATE_TwoParams(N, P1, P2) using N = TMulticastDelegate<void(P1, P2)>;
#define DECLARE_MULTICAST_DELEGATE_ThreeParams(N, P1, P2, P3) using N = TMulticastDelegate<void(P1, P2, P3)>;
#define DECLARE_MULTICAST_DELEGATE_FourParams(N, P1, P2, P3, P4) using N = TMulticastDelegate<void(P1, P2, P3, P4)>;
#define DECLARE_TS_MULTICAST_DELEGATE_OneParam(N, P1) using N = TTSMulticastDelegate<void(P1)>;
#define DECLARE_TS_MULTICAST_DELEGATE_TwoParams(N, P1, P2) using N = TTSMulticastDelegate<void(P1, P2)>;
