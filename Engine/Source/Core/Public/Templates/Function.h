#pragma once
#include <functional>

// A callable of the given signature.
template <typename FuncType>
using TFunction = std::function<FuncType>;
