/*
 * Gives delegates type-erased storage for their callables: each callable is wrapped in an instance
 * whose virtual functions run it, say whether it may run, and copy or move it into a caller's
 * buffer or onto the heap. Execute does not look at the owner itself, so callers holding a weak
 * binding must ask IsSafeToExecute first. Handles are separate numeric ids that tell one binding
 * from another.
 */
#pragma once
#include "HAL/Platform.h"
#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

template <typename T> class TWeakObjectPtr;
template <typename T> class TWeakPtr;

// Identifies one binding of a multicast delegate.
class FDelegateHandle
{
public:
	enum EGenerateNewHandleType { GenerateNewHandle };
	FDelegateHandle() = default;
	explicit FDelegateHandle(EGenerateNewHandleType) : Id(NextId()) {}
	bool IsValid() const { return Id != 0; }
	void Reset() { Id = 0; }
	friend bool operator==(const FDelegateHandle& A, const FDelegateHandle& B) { return A.Id == B.Id; }
	friend bool operator!=(const FDelegateHandle& A, const FDelegateHandle& B) { return A.Id != B.Id; }
	friend uint32 GetTypeHash(const FDelegateHandle& H) { return (uint32)(H.Id ^ (H.Id >> 32)); }

private:
	static uint64 NextId()
	{
		static std::atomic<uint64> Counter{0};
		// The first id is 1, which leaves 0 to mean no binding; the atomic increment keeps ids
		// distinct when several threads ask at once.
		return ++Counter;
	}
	uint64 Id = 0;
};

namespace DelegateDetail
{
	// Bytes of inline storage for a binding; a callable that fits needs no heap.
	inline constexpr SIZE_T InlineBytes = 64;

	template <typename R, typename... Args>
	struct IInstance
	{
		virtual ~IInstance() = default;
		virtual R Execute(Args... A) const = 0;
		virtual bool IsSafeToExecute() const = 0;
		virtual IInstance* CloneInto(void* Buffer) const = 0;   // Buffer may be null: heap
		virtual IInstance* MoveInto(void* Buffer) = 0;          // Buffer may be null: heap
		virtual const void* GetBoundObject() const { return nullptr; }
	};

	template <typename Derived, typename R, typename... Args>
	struct TInstanceBase : IInstance<R, Args...>
	{
		// Placement new checks neither the size nor the alignment of Buffer, so the caller must
		// pass null when Derived does not fit.
		IInstance<R, Args...>* CloneInto(void* Buffer) const override
		{
			const Derived& Self = static_cast<const Derived&>(*this);
			return Buffer ? new (Buffer) Derived(Self) : new Derived(Self);
		}
		// The source stays constructed after its contents are moved out, so its owner must still
		// destroy it.
		IInstance<R, Args...>* MoveInto(void* Buffer) override
		{
			Derived& Self = static_cast<Derived&>(*this);
			return Buffer ? new (Buffer) Derived(std::move(Self)) : new Derived(std::move(Self));
		}
	};

	template <typename F, typename R, typename... Args>
	struct TLambdaInstance : TInstanceBase<TLambdaInstance<F, R, Args...>, R, Args...>
	{
		explicit TLambdaInstance(F InF) : Func(std::move(InF)) {}
		// The cast drops const because Execute is const while a functor may change its own state,
		// as a mutable lambda does.
		R Execute(Args... A) const override { return const_cast<F&>(Func)(std::forward<Args>(A)...); }
		bool IsSafeToExecute() const override { return true; }
		F Func;
	};

	// Calls the functor only while the weakly held owner is alive.
	template <typename WeakT, typename F, typename R, typename... Args>
	struct TWeakInstance : TInstanceBase<TWeakInstance<WeakT, F, R, Args...>, R, Args...>
	{
		TWeakInstance(WeakT InOwner, const void* InRaw, F InF) : Owner(std::move(InOwner)), Raw(InRaw), Func(std::move(InF)) {}
		R Execute(Args... A) const override { return const_cast<F&>(Func)(std::forward<Args>(A)...); }
		bool IsSafeToExecute() const override { return Owner.IsValid(); }
		const void* GetBoundObject() const override { return Raw; }
		WeakT Owner;
		// Serves only as an identity for GetBoundObject; it may outlive the object, so nothing
		// here dereferences it.
		const void* Raw;
		F Func;
	};

	template <typename F, typename R, typename... Args>
	struct TRawInstance : TInstanceBase<TRawInstance<F, R, Args...>, R, Args...>
	{
		TRawInstance(const void* InRaw, F InF) : Raw(InRaw), Func(std::move(InF)) {}
		R Execute(Args... A) const override { return const_cast<F&>(Func)(std::forward<Args>(A)...); }
		// Nothing here tracks the lifetime of Raw, so the binding must be removed before that
		// object dies.
		bool IsSafeToExecute() const override { return true; }
		const void* GetBoundObject() const override { return Raw; }
		const void* Raw;
		F Func;
	};
}
