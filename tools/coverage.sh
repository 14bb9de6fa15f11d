#!/usr/bin/env bash
# Line and branch coverage of the two picture readers, from the committed fuzzing inputs and the
# test suite, with clang's source-based coverage.
#
#   tools/coverage.sh [--show] [--no-x]
#
# Builds build-coverage (clang, -fprofile-instr-generate -fcoverage-mapping, the tests on),
# replays fuzz/corpus and fuzz/crashes through the in-memory harnesses' replay drivers, runs the
# build's ctest, merges every profile with llvm-profdata and prints llvm-cov's report for
# platform/imagefiles/BmpReader.cpp and platform/imagefiles/JpegReader.cpp.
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
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" \
  -DCMAKE_EXE_LINKER_FLAGS="$instrument" -DCMAKE_SHARED_LINKER_FLAGS="$instrument" \
  -DPORUMINA_TESTS=ON -DPORUMINA_BENCH=OFF >/dev/null
cmake --build "$build" -j2

profiles=$(realpath "$build")/profiles
rm -rf "$profiles"
mkdir -p "$profiles/corpus" "$profiles/tests"
# %p: one file per process; %m: one per instrumented binary, so the merge knows whose counters.
for kind in bmp jpeg; do
  LLVM_PROFILE_FILE="$profiles/corpus/%p-%m.profraw" \
    "$build/fuzz/replay_${kind}_memory" "fuzz/corpus/$kind" "fuzz/crashes/$kind"
done
exclude=()
[ $no_x -eq 0 ] || exclude=(-E '^(e2e|installation)|FltkBackend')
(cd "$build" && LLVM_PROFILE_FILE="$profiles/tests/%p-%m.profraw" \
  ctest -j2 --output-on-failure "${exclude[@]}") || {
  echo "coverage: some tests failed; the figures below still count what ran" >&2
}

llvm-profdata merge -sparse -o "$build/corpus.profdata" "$profiles"/corpus/*.profraw
llvm-profdata merge -sparse -o "$build/all.profdata" "$profiles"/corpus/*.profraw \
  "$profiles"/tests/*.profraw

# The readers are compiled once, into the picture library; every binary linking it carries the
# same mapping for them. Functions of other code that differ between binaries (each test's main)
# make llvm-cov warn about mismatched data; that does not touch the readers' figures, so only
# that warning is dropped.
binaries=("$build/fuzz/replay_bmp_memory" -object "$build/fuzz/replay_jpeg_memory")
for binary in "$build"/tests/test_*; do
  [ -x "$binary" ] && binaries+=(-object "$binary")
done
readers=(platform/imagefiles/BmpReader.cpp platform/imagefiles/JpegReader.cpp)
report() {
  llvm-cov report -instr-profile="$1" -show-branch-summary -show-region-summary=false \
    "${binaries[@]}" "${readers[@]}" 2> >(grep -v 'mismatched data' >&2)
}
echo "=== the fuzzing corpus alone (fuzz/corpus and fuzz/crashes, in-memory replay) ==="
report "$build/corpus.profdata"
echo "=== the corpus and the test suite ==="
report "$build/all.profdata"
if [ $show -eq 1 ]; then
  # Lines that never ran, as "file:line: source", and branch outcomes never taken, for each set.
  for set in corpus all; do
    echo "=== not run ($set) ==="
    llvm-cov show -instr-profile="$build/$set.profdata" -show-branches=count \
      -use-color=false "${binaries[@]}" "${readers[@]}" 2> >(grep -v 'mismatched data' >&2) |
      awk -F'|' '/^\/.*\.cpp:$/ { file = $0; sub(/:$/, "", file); next }
                 $2 ~ /^ *0$/ { sub(/^ +/, "", $1); print file ":" $1 ":" $3; next }
                 /Branch \(/ && /(True|False): 0[],]/ { print file ": " $0 }'
  done
fi
