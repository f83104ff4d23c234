#!/usr/bin/env bash
# expect_trace.sh CHECKER RC EXPECT-FILE TRACE-FILE -- COMMAND...: runs COMMAND
# (which writes TRACE-FILE), checks its exit code, then the trace against
# EXPECT-FILE with CHECKER (trace_expect).
set -u
checker=$1; want_rc=$2; expect=$3; trace=$4; shift 5
rm -f "$trace"
out=$("$@" 2>&1); rc=$?
if [ "$rc" != "$want_rc" ]; then echo "exit code $rc, expected $want_rc"; echo "$out" | tail -40; exit 1; fi
"$checker" "$trace" "$expect"
