#pragma once
// Basic types and macros of the layer. UTF-8 everywhere: TCHAR is char.
#include <cstddef>
#include <cstdint>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using TCHAR = char;
using ANSICHAR = char;
using SIZE_T = std::size_t;
using SSIZE_T = std::ptrdiff_t;
using UPTRINT = std::uintptr_t;

#define TEXT(x) x
#define INDEX_NONE (-1)
#define FORCEINLINE inline
#define FORCENOINLINE __attribute__((noinline))
#define UE_ARRAY_COUNT(a) (sizeof(a) / sizeof((a)[0]))

// Export macros of the modules: everything is linked into one program.
#define CORE_API
#define COREUOBJECT_API
#define ENGINE_API
#define QUILVANE_API
#define AURICSTACK_API

namespace ESearchCase { enum Type { CaseSensitive, IgnoreCase }; }
namespace ESearchDir { enum Type { FromStart, FromEnd }; }
enum EForceInit { ForceInit, ForceInitToZero };
enum ENoInit { NoInit };
