#!/usr/bin/env bash
# The frame time at a darkness level in Debian's Chromium and in the native build (the same
# benchmark source, bench/frame_time.cpp, on the headless backend), and the size of everything
# the page loads, in one run. Builds what it needs; docs/performance.md has the figures.
#
#   tools/web-bench.sh [LEVEL [FRAMES]]      (default: 300 200)
set -euo pipefail
cd "$(dirname "$0")/.."
level=${1:-300}
frames=${2:-200}
tools/web.sh --build-only
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake --build build-web -j"$(nproc)" --target porumina-frame-time
# The native build as tools/test.sh configures it: release, Debian's hardening flags.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPORUMINA_TESTS=ON -DPORUMINA_BENCH=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build -j"$(nproc)" --target porumina-frame-time
python3 tools/web_bench.py build-web build/bench/porumina-frame-time . "$level" "$frames"
