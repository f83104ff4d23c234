#!/usr/bin/env bash
# Set-up, build, then run the show.
set -euo pipefail
cd "$(dirname "$0")/.."
bash Scripts/setup.sh
bash Scripts/build.sh release
exec build/release/bin/brinefold "$@"
