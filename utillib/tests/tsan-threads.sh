#!/usr/bin/env bash
# The library under ThreadSanitizer: builds libVL_LIB32.so and the C thread host with
# -fsanitize=thread in build/tsan and runs the host (every export from THREADS threads, ROUNDS
# rounds each). Exit status 0 when every answer was right and no race was reported.
#
#   utillib/tests/tsan-threads.sh [THREADS] [ROUNDS]      (defaults 8 and 10)
set -euo pipefail
cd "$(dirname "$0")/../.."
threads=${1:-8}
rounds=${2:-10}
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$PWD
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVL_TSAN=ON "${launcher[@]}" >/dev/null
cmake --build build/tsan -j"$(nproc)" --target VL_LIB32 vl_lib32_thread_host >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A report makes the host end with 66, also when every answer was right.
TSAN_OPTIONS="exitcode=66 halt_on_error=0 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  build/tsan/bin/vl_lib32_thread_host build/tsan/bin/libVL_LIB32.so "$work" "$threads" "$rounds"
