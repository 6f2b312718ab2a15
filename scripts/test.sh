#!/usr/bin/env bash
# Set up, build and run the whole test suite: in Release, then under AddressSanitizer + UBSan
# with leak checking (each test program also runs whole, as one process). Prints how long
# building and testing took, apart. `--werror` (CI) makes every compiler warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
for arg in "$@"; do
  case "$arg" in
    --werror) werror=ON ;;
    *) echo "test.sh: unknown argument '$arg' (only --werror)" >&2; exit 64 ;;
  esac
done
scripts/install-deps.sh
jobs="$(nproc)"
summary=()
for preset in release asan-ubsan; do
  echo "=== $preset ==="
  cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror" >/dev/null
  start=$SECONDS
  cmake --build --preset "$preset" -j"$jobs"
  built=$((SECONDS - start))
  start=$SECONDS
  ctest --preset "$preset" -j"$jobs"
  tested=$((SECONDS - start))
  summary+=("$preset: build ${built} s, tests ${tested} s")
  echo "=== ${summary[-1]}"
done
printf '=== %s\n' "${summary[@]}"
