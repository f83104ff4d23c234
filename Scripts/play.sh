#!/usr/bin/env bash
# Set-up, build, then run the show.
set -euo pipefail
cd "$(dirname "$0")/.."
bash Scripts/setup.sh
bash Scripts/build.sh release
# The programme has no quit step yet: unless the caller sets a limit, the show
# stops after a while. A run ended by its limit exits with code 2; here that is
# how the show ends, so it counts as success.
args=("$@")
case " $* " in
  *" -maxframes="* | *" -maxseconds="*) ;;
  *) args=(-maxseconds=30 "${args[@]}") ;;
esac
rc=0
build/release/bin/brinefold "${args[@]}" || rc=$?
if [ "$rc" = 2 ]; then
  echo "play.sh: the show stopped at its limit"
  rc=0
fi
exit "$rc"
