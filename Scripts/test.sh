#!/usr/bin/env bash
# Set-up, then build and run every test in the release and the sanitizer presets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash Scripts/setup.sh
status=0
for preset in release asan; do
  echo "== $preset =="
  bash Scripts/build.sh "$preset"
  ctest --preset "$preset" || status=1
done
exit $status
