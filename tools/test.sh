#!/usr/bin/env bash
# Sets everything up and runs every test. Stopped from outside (Ctrl+C, a time limit), the run
# takes its tests and every program they started with it (see tools/tie_children.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/tie_children.sh
bash tools/setup.sh build
cd build
status=0
run_tied ctest --output-on-failure --parallel "$(nproc)" --timeout 900 || status=$?
exit "$status"
