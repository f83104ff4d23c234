#pragma once
// Profiling identifiers. The layer keeps no profiler: a stat id is an empty
// token and the declaring macros expand to nothing.
struct TStatId
{
	bool IsValidStat() const { return false; }
};

#define DECLARE_STATS_GROUP(...)
#define DECLARE_CYCLE_STAT(...)
#define DECLARE_CYCLE_STAT_EXTERN(...)
#define DEFINE_STAT(...)
#define SCOPE_CYCLE_COUNTER(...)
#define QUICK_SCOPE_CYCLE_COUNTER(...)
#define TRACE_CPUPROFILER_EVENT_SCOPE(...)
#define RETURN_QUICK_DECLARE_CYCLE_STAT(StatId, GroupId) return TStatId()
#define GET_STATID(StatId) TStatId()
