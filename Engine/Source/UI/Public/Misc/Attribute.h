#pragma once
#include <functional>
#include <utility>

// A value that a widget reads when it paints: either set or bound to a getter,
// so that a bound value follows its source without being pushed.
template <typename T>
class TAttribute
{
public:
	TAttribute() = default;
	TAttribute(const T& InValue) : Value(InValue) {}

	static TAttribute Create(std::function<T()> InGetter)
	{
		TAttribute A;
		A.Getter = std::move(InGetter);
		return A;
	}

	void Set(const T& InValue)
	{
		Value = InValue;
		Getter = nullptr;
	}
	void Bind(std::function<T()> InGetter) { Getter = std::move(InGetter); }
	bool IsBound() const { return (bool)Getter; }
	T Get() const { return Getter ? Getter() : Value; }

private:
	T Value{};
	std::function<T()> Getter;
};
