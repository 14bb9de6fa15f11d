#!/usr/bin/env bash
# Line and branch coverage of the two picture readers, from the committed fuzzing inputs and the
# test suite, with clang 14's source-based coverage.
#
#   tools/coverage.sh [--show] [--no-x]
#
# Builds build-coverage (clang 14, -fprofile-instr-generate -fcoverage-mapping, the tests on),
# replays fuzz/corpus and fuzz/crashes through the in-memory harnesses' replay drivers, runs the
# build's ctest, merges every profile with llvm-profdata-14 and prints llvm-cov-14's report for
# platform/BmpReader.cpp and platform/JpegReader.cpp.
# --show: also print each line of the two readers that never ran.
# --no-x: leave out the tests that need an X server (the real window and the installation
#         checks); they start the program, which reads only the bundled sprite.
set -euo pipefail
cd "$(dirname "$0")/.."

show=0
no_x=0
for arg in "$@"; do
  case "$arg" in
  --show) show=1 ;;
  --no-x) no_x=1 ;;
  *)
    echo "usage: tools/coverage.sh [--show] [--no-x]" >&2
    exit 2
    ;;
  esac
done

build=build-coverage
instrument="-fprofile-instr-generate -fcoverage-mapping"
# Debug: no inlining or folding, so every line counts where it stands.
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" \
  -DCMAKE_EXE_LINKER_FLAGS="$instrument" -DCMAKE_SHARED_LINKER_FLAGS="$instrument" \
  -DPORUMINA_TESTS=ON -DPORUMINA_BENCH=OFF >/dev/null
cmake --build "$build" -j2

profiles=$(realpath "$build")/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
# %p: one file per process; %m: one per instrumented binary, so the merge knows whose counters.
export LLVM_PROFILE_FILE="$profiles/%p-%m.profraw"

for kind in bmp jpeg; do
  "$build/fuzz/replay_${kind}_memory" "fuzz/corpus/$kind" "fuzz/crashes/$kind"
done
exclude=()
[ $no_x -eq 0 ] || exclude=(-E '^(e2e|installation)\.|FltkBackend')
(cd "$build" && ctest -j2 --output-on-failure "${exclude[@]}") || {
  echo "coverage: some tests failed; the figures below still count what ran" >&2
}

merged=$build/readers.profdata
llvm-profdata-14 merge -sparse -o "$merged" "$profiles"/*.profraw

# The readers are compiled into one library; any binary linking it carries their mapping, and
# the replay drivers link little else.
objects=(-object "$build/fuzz/replay_bmp_memory" -object "$build/fuzz/replay_jpeg_memory")
for binary in "$build"/tests/test_* "$build"/fuzz/test_robustness; do
  [ -x "$binary" ] && objects+=(-object "$binary")
done
readers=(platform/BmpReader.cpp platform/JpegReader.cpp)
llvm-cov-14 report -instr-profile="$merged" -show-branch-summary -show-region-summary=false \
  -show-functions=false "${objects[@]:1}" "${readers[@]}"
if [ $show -eq 1 ]; then
  # Lines with a count of zero, as "file:line: source".
  llvm-cov-14 show -instr-profile="$merged" -show-line-counts -use-color=false \
    "${objects[@]:1}" "${readers[@]}" |
    awk -F'|' '/^\/.*\.cpp:$/ { file = $0; sub(/:$/, "", file); next }
               $2 ~ /^ *0$/ { sub(/^ +/, "", $1); print file ":" $1 ":" $3 }'
fi
