#!/usr/bin/env bash
# Set up, build (Release) and start the game in a window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target flushmart -j"$(nproc)"
exec build/release/app/flushmart "$@"
