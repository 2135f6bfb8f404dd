#!/usr/bin/env bash
# Sets up, builds in Release and launches the application.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DKARVEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$top/build/release" --target Quorin_Karvel_V2 -j"$(nproc)"
exec "$top/build/release/Quorin_Karvel_V2"
