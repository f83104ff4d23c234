/*
 * Wraps std::optional in the engine's naming, with checked access: reading an unset value through
 * GetValue or the arrow operators fails a check.
 */
#pragma once
#include "Misc/AssertionMacros.h"
#include <optional>

template <typename T>
class TOptional
{
public:
	TOptional() = default;
	TOptional(const T& V) : Value(V) {}
	TOptional(T&& V) : Value(std::move(V)) {}
	bool IsSet() const { return Value.has_value(); }
	explicit operator bool() const { return IsSet(); }
	const T& GetValue() const { check(IsSet()); return *Value; }
	T& GetValue() { check(IsSet()); return *Value; }
	/* Returns a copy, never a reference, and is usable when unset because Default then takes the
	   value's place. */
	T Get(const T& Default) const { return Value.value_or(Default); }
	template <typename... A> T& Emplace(A&&... Args) { return Value.emplace(std::forward<A>(Args)...); }
	void Reset() { Value.reset(); }
	const T* operator->() const { return &GetValue(); }
	T* operator->() { return &GetValue(); }
	friend bool operator==(const TOptional& A, const TOptional& B) { return A.Value == B.Value; }

private:
	std::optional<T> Value;
};
