#!/usr/bin/env bash
# Sets everything up and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh build
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
