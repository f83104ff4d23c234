#!/usr/bin/env bash
# expect_run.sh RC PATTERN-FILE -- COMMAND...: runs COMMAND, checks its exit code
# and that its output holds every line of PATTERN-FILE (extended regular
# expressions), in order.
set -u
want_rc=$1; patterns=$2; shift 3
out=$("$@" 2>&1); rc=$?
if [ "$rc" != "$want_rc" ]; then echo "exit code $rc, expected $want_rc"; echo "$out" | tail -40; exit 1; fi
rest="$out"
while IFS= read -r pat; do
  [ -z "$pat" ] && continue
  line=$(printf '%s\n' "$rest" | grep -n -E -m1 -- "$pat" | cut -d: -f1)
  if [ -z "$line" ]; then echo "missing (in order): $pat"; echo "$out" | tail -40; exit 1; fi
  rest=$(printf '%s\n' "$rest" | tail -n +$((line + 1)))
done < "$patterns"
echo "ok"
