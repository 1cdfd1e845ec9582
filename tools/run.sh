#!/usr/bin/env bash
# Sets everything up and starts Vellora.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh build >&2
exec ./build/vellora "$@"
