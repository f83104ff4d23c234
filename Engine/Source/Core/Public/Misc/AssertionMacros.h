/*
 * Defines the assertion macros: a failed check calls a function that never returns, while a failed
 * ensure reports and yields false so the caller can recover.
 */
#pragma once
#include "HAL/Platform.h"

namespace FDebug
{
	[[noreturn]] void AssertFailed(const char* Expr, const char* File, int Line, const char* Format = nullptr, ...)
		__attribute__((format(printf, 4, 5)));
	void EnsureFailed(const char* Expr, const char* File, int Line);
}

#define check(expr) do { if (!(expr)) [[unlikely]] ::FDebug::AssertFailed(#expr, __FILE__, __LINE__); } while (0)
#define checkf(expr, fmt, ...) do { if (!(expr)) [[unlikely]] ::FDebug::AssertFailed(#expr, __FILE__, __LINE__, fmt, ##__VA_ARGS__); } while (0)
#define checkNoEntry() ::FDebug::AssertFailed("unreachable", __FILE__, __LINE__)
#define verify(expr) check(expr)
#define ensure(expr) ((expr) ? true : (::FDebug::EnsureFailed(#expr, __FILE__, __LINE__), false))
#define ensureMsgf(expr, fmt, ...) ensure(expr)
/* The expression is discarded unevaluated, so it must not carry side effects the program needs. */
#define checkSlow(expr) do { } while (0)
