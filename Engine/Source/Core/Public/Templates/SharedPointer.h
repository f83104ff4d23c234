/*
 * Wraps std::shared_ptr and std::weak_ptr so that the type shows whether a pointer may be empty:
 * TSharedPtr may be, TSharedRef checks on construction that it is not, and TWeakPtr must be pinned
 * into a TSharedPtr before use. Conversions hand the std pointer over through GetStd, so the
 * copies share one count. Changes to the count are atomic, but access to the object itself is not
 * synchronised.
 */
#pragma once
#include "Misc/AssertionMacros.h"
#include <memory>

// Thread-safe reference-counted pointers over std::shared_ptr.
template <typename T> class TSharedRef;
template <typename T> class TWeakPtr;

template <typename T>
class TSharedPtr
{
public:
	TSharedPtr() = default;
	TSharedPtr(std::nullptr_t) {}
	explicit TSharedPtr(std::shared_ptr<T> P) : Ptr(std::move(P)) {}
	// Derived to base converts implicitly; base to derived is ruled out here and needs
	// StaticCastSharedPtr.
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedPtr(const TSharedPtr<U>& O) : Ptr(O.GetStd()) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedPtr(const TSharedRef<U>& O) : Ptr(O.GetStd()) {}

	bool IsValid() const { return Ptr != nullptr; }
	explicit operator bool() const { return IsValid(); }
	T* Get() const { return Ptr.get(); }
	T* operator->() const { check(Ptr); return Ptr.get(); }
	T& operator*() const { check(Ptr); return *Ptr; }
	void Reset() { Ptr.reset(); }
	TSharedRef<T> ToSharedRef() const;
	int32 GetSharedReferenceCount() const { return (int32)Ptr.use_count(); }
	const std::shared_ptr<T>& GetStd() const { return Ptr; }
	friend bool operator==(const TSharedPtr& A, const TSharedPtr& B) { return A.Ptr == B.Ptr; }
	friend bool operator==(const TSharedPtr& A, std::nullptr_t) { return !A.Ptr; }

private:
	std::shared_ptr<T> Ptr;
};

template <typename T>
class TSharedRef
{
public:
	explicit TSharedRef(std::shared_ptr<T> P) : Ptr(std::move(P)) { check(Ptr); }
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedRef(const TSharedRef<U>& O) : Ptr(O.GetStd()) {}

	T& Get() const { return *Ptr; }
	T* operator->() const { return Ptr.get(); }
	T& operator*() const { return *Ptr; }
	operator TSharedPtr<T>() const { return TSharedPtr<T>(Ptr); }
	TSharedPtr<T> ToSharedPtr() const { return TSharedPtr<T>(Ptr); }
	int32 GetSharedReferenceCount() const { return (int32)Ptr.use_count(); }
	const std::shared_ptr<T>& GetStd() const { return Ptr; }
	friend bool operator==(const TSharedRef& A, const TSharedRef& B) { return A.Ptr == B.Ptr; }

private:
	std::shared_ptr<T> Ptr;
};

// Defined after TSharedRef because the body needs the complete type. An empty pointer trips the
// check in the TSharedRef constructor.
template <typename T>
TSharedRef<T> TSharedPtr<T>::ToSharedRef() const { return TSharedRef<T>(Ptr); }

template <typename T>
class TWeakPtr
{
public:
	TWeakPtr() = default;
	TWeakPtr(std::nullptr_t) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakPtr(const TSharedPtr<U>& P) : Ptr(P.GetStd()) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakPtr(const TSharedRef<U>& P) : Ptr(P.GetStd()) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakPtr(const TWeakPtr<U>& P) : Ptr(P.GetStd()) {}
	explicit TWeakPtr(std::weak_ptr<T> P) : Ptr(std::move(P)) {}

	// Lock tests for life and takes a reference in one atomic step, so the object cannot die
	// between test and use. The result is empty once the last strong reference is gone.
	TSharedPtr<T> Pin() const { return TSharedPtr<T>(Ptr.lock()); }
	bool IsValid() const { return !Ptr.expired(); }
	void Reset() { Ptr.reset(); }
	const std::weak_ptr<T>& GetStd() const { return Ptr; }
	bool HasSameObject(const void* Other) const { return Pin().Get() == Other; }

private:
	std::weak_ptr<T> Ptr;
};

template <typename T>
class TSharedFromThis : public std::enable_shared_from_this<T>
{
public:
	// Works only while a shared pointer already owns the object; before that, its constructor
	// included, shared_from_this throws std::bad_weak_ptr.
	TSharedRef<T> AsShared() { return TSharedRef<T>(this->shared_from_this()); }
	TSharedRef<const T> AsShared() const { return TSharedRef<const T>(this->shared_from_this()); }
	TWeakPtr<T> AsWeak() { return TWeakPtr<T>(this->weak_from_this()); }
	bool DoesSharedInstanceExist() const { return !this->weak_from_this().expired(); }
};

// make_shared normally puts object and count in one allocation, so a remaining TWeakPtr can hold
// the memory after the destructor has run.
template <typename T, typename... A>
TSharedRef<T> MakeShared(A&&... Args) { return TSharedRef<T>(std::make_shared<T>(std::forward<A>(Args)...)); }

// Starts a new count for Raw, so passing the same raw pointer twice would delete it twice.
template <typename T>
TSharedPtr<T> MakeShareable(T* Raw) { return TSharedPtr<T>(std::shared_ptr<T>(Raw)); }

template <typename To, typename From>
TSharedPtr<To> StaticCastSharedPtr(const TSharedPtr<From>& P) { return TSharedPtr<To>(std::static_pointer_cast<To>(P.GetStd())); }
template <typename To, typename From>
TSharedRef<To> StaticCastSharedRef(const TSharedRef<From>& P) { return TSharedRef<To>(std::static_pointer_cast<To>(P.GetStd())); }

template <typename T> struct TUniquePtrAlias { using Type = std::unique_ptr<T>; };
template <typename T> using TUniquePtr = std::unique_ptr<T>;
template <typename T, typename... A> TUniquePtr<T> MakeUnique(A&&... Args) { return std::make_unique<T>(std::forward<A>(Args)...); }
