#!/usr/bin/env bash
# Fails when a program or library in the build tree carries an empty or relative entry in its
# RUNPATH or RPATH. The loader reads such an entry from the working directory, so a library
# planted wherever a user starts the program would be loaded in place of the real one.
#   check_library_paths.sh BUILD_DIR REQUIRED_FILE...
# REQUIRED_FILE: programs that must be among those checked, so the check cannot pass by
# finding nothing.
set -euo pipefail
# Whatever stops the check says where, so a failure is never without a reason.
trap 'echo "check_library_paths.sh: line $LINENO: \"$BASH_COMMAND\" failed (status $?)"' ERR
build_dir=$1
shift

# The real paths of the files checked, as keys. (A list searched through a pipe into `grep -q`
# failed now and then: grep leaves at its first match, the writer is killed by the broken pipe,
# and under pipefail that made a file that was checked read as missing.)
declare -A checked=()
bad=0
while IFS= read -r -d '' file; do
  # CMake's own probes of the compilers are not ours.
  [[ $file == */CMakeFiles/* ]] && continue
  [[ $(head -c 4 "$file" 2>/dev/null | od -An -c | tr -d ' ') == '177ELF' ]] || continue
  # Other tests run beside this one and may remove their own files meanwhile; a file gone before
  # it was read is not one of ours to judge.
  real=$(realpath -e "$file" 2>/dev/null) || continue
  dynamic=$(readelf -dW "$file" 2>/dev/null) || continue
  checked[$real]=1
  while read -r kind paths; do
    # An empty entry: leading, trailing or doubled colons, or nothing at all.
    if [[ -z $paths || $paths == :* || $paths == *: || $paths == *::* ]]; then
      echo "$file: $kind [$paths] has an empty entry (the working directory)"
      bad=1
    fi
    IFS=: read -ra entries <<<"$paths"
    for entry in "${entries[@]}"; do
      if [[ -n $entry && $entry != /* && $entry != '$ORIGIN'* && $entry != '${ORIGIN}'* ]]; then
        echo "$file: $kind [$paths] has the relative entry '$entry'"
        bad=1
      fi
    done
  done < <(sed -nE 's/.*\((RUNPATH|RPATH)\).*: \[(.*)\]$/\1 \2/p' <<<"$dynamic")
done < <(
  # The other tests' own folders (screenshots, copies of the page, the Wine prefix) are made and
  # removed while this runs, and hold nothing that the build linked.
  find "$build_dir" \( -path "$build_dir/tests/*/output" -o -path "$build_dir/tests/*/wine-prefix" \
    -o -path "$build_dir/Testing" \) -prune -o \
    -type f -perm -u+x -print0 -o -type f -name '*.so*' -print0
)

for required in "$@"; do
  if [[ -z ${checked[$(realpath "$required")]:-} ]]; then
    echo "$required was not among the files checked"
    bad=1
  fi
done
echo "${#checked[@]} ELF files checked"
exit $bad
