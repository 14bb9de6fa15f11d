#!/usr/bin/env bash
# Builds the toy alone (no tests, benchmarks, fuzzers or tools) and starts it from its build
# folder, where its data folder lies.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPORUMINA_TESTS=OFF -DPORUMINA_BENCH=OFF
cmake --build build -j"$(nproc)" --target porumina
cd build
exec ./porumina
