#!/usr/bin/env bash
# Sets up, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test; the window tests run on a virtual X display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh" --tests
build="$top/build/test"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVEL_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# Tk keeps some allocations for the life of the process: leaks are not errors here.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LANG=C.UTF-8
cd "$build"
# A window test left waiting on a dialog fails after the timeout instead of
# holding the whole run.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --timeout 600 -j"$(nproc)" "$@"
