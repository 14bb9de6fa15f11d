#!/usr/bin/env bash
# Proves that the release is reproducible: builds it twice with tools/release.sh, each time in a
# clean clone of this checkout's commit, with everything that must not matter changed between the
# two, and fails unless both dist/SHA256SUMS are the same. On a difference diffoscope shows it.
# Each must hold the Debian package, the web bundle and the two Windows files, unless its log
# says why it left the Windows files out (Debian 13 here: tools/windows.sh's status 3).
#
#   tools/release-check.sh [--against DIST]
#
#              first build              second build
#   folder     WORK/a/porumina          WORK/second-build/elsewhere/porumina
#   umask      022                      077 (for the clone and the build)
#   time zone  TZ=GMT+12                TZ=GMT-14
#   locale     C.UTF-8                  ja_JP.UTF-8, built here with localedef
#   clock      now                      400 days later (faketime)
#
# --against DIST: the first build is one already made in this checkout, packed into DIST by
# `tools/release.sh --packing`, its log in DIST.log (tools/test.sh does so with the builds it
# tests); only the second
# is built, with each setting above changed from this shell's own (umask 022 where this shell's
# is 077, TZ=GMT+12 where it is GMT-14, C.UTF-8 where it runs in Japanese). The Windows
# program's and the page's libraries (libjpeg-turbo, libintl) are then taken from this
# checkout's build-web/ and build-windows/ where they were built the same way from sources that
# are byte for byte the ones the second build fetches.
#
# Uncommitted changes to tracked files are carried into the clones, so a change to the
# packaging is checked before it is committed; untracked files are not.
set -euo pipefail
cd "$(dirname "$0")/.."
against=""
if [[ ${1:-} == --against && $# -eq 2 ]]; then
  against=$(realpath "$2")
elif [[ $# -gt 0 ]]; then
  echo "usage: tools/release-check.sh [--against DIST]" >&2
  exit 2
fi

say() { echo "release-check: $*"; }
fail() {
  echo "release-check: FAILED: $*" >&2
  exit 1
}

for tool in git faketime diffoscope localedef; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/deps.sh test installs it)"
done

source_dir=$PWD
commit=$(git rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/porumina-release-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
git diff --binary HEAD -- >"$work/changes.diff"
if [[ -s $work/changes.diff ]]; then
  say "checking commit $(git rev-parse --short HEAD) with the checkout's uncommitted changes"
else
  say "checking commit $(git rev-parse --short HEAD)"
fi

# A locale of the system's would make the check depend on how the machine was set up; the
# definitions from the locales package are compiled here instead, as the tests do. The check is
# only worth something if the second build really runs in Japanese, so that is checked first.
mkdir "$work/locales"
localedef --no-archive -i ja_JP -f UTF-8 "$work/locales/ja_JP.UTF-8" >"$work/localedef.log" 2>&1 ||
  fail "cannot build the ja_JP.UTF-8 locale: $(cat "$work/localedef.log")"
weekday=$(LOCPATH=$work/locales LC_ALL=ja_JP.UTF-8 date -u -d @0 +%A)
[[ $weekday == 木曜日 ]] || fail "the ja_JP.UTF-8 locale is not in effect (1 January 1970 is '$weekday')"
# faketime's own stat() shift is left off: make compares the real file times with each other.
# apt, fetching the web build's source package, is left on the real clock too: it refuses the
# archive's signed indexes once their validity has run out, and a build days later is not one
# whose indexes are a year old.
later=(env NO_FAKE_STAT=1 FAKETIME_SKIP_CMDS=apt-get,http,https,gpgv,sqv faketime -f +400d)
[[ $("${later[@]}" date +%s) -ge $(($(date +%s) + 399 * 86400)) ]] ||
  fail "faketime does not move the clock 400 days on"

# Clones and builds one release: NAME FOLDER UMASK [VARIABLE=VALUE... [COMMAND...]]
build() {
  local name=$1 folder=$2 mask=$3
  shift 3
  local log=$work/$name.log
  mkdir -p "$(dirname "$folder")"
  say "$name build: $folder, umask $mask, $*"
  if ! (
    umask "$mask"
    git clone -q --no-checkout "$source_dir" "$folder" &&
      git -C "$folder" checkout -q --detach "$commit" &&
      { [[ ! -s $work/changes.diff ]] || git -C "$folder" apply --binary "$work/changes.diff"; } &&
      cd "$folder" && env "$@" tools/release.sh
  ) >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "the $name build failed (above: the end of its log)"
  fi
  check_dist "$name" "$folder/dist" "$log"
  local started
  started=$(grep -m1 '^release: commit' "$log") || fail "the $name build's log has no start line"
  say "$name build: ${started#release: }"
}

# What every release's dist/ must hold: NAME DIST LOG (LOG says whether the Windows files were
# left out, and why).
check_dist() {
  local name=$1 dist=$2 log=$3
  [[ -s $dist/SHA256SUMS ]] || fail "the $name build wrote no SHA256SUMS"
  grep -qE '^[0-9a-f]{64}  porumina_[^ ]+\.deb$' "$dist/SHA256SUMS" ||
    fail "the $name build's SHA256SUMS names no Debian package"
  grep -qE '^[0-9a-f]{64}  porumina-web-[^ ]+\.tar\.gz$' "$dist/SHA256SUMS" ||
    fail "the $name build's SHA256SUMS names no web bundle"
  # The Windows files, unless the build said why it left them out (tools/release.sh).
  if ! grep -q '^release: leaving out porumina-.*-win64\.zip' "$log"; then
    grep -qE '^[0-9a-f]{64}  porumina-[^ ]+-win64\.zip$' "$dist/SHA256SUMS" ||
      fail "the $name build's SHA256SUMS names no Windows zip"
    grep -qE '^[0-9a-f]{64}  porumina-[^ ]+-win64-setup\.exe$' "$dist/SHA256SUMS" ||
      fail "the $name build's SHA256SUMS names no Windows installer"
  fi
  (cd "$dist" && sha256sum --quiet -c SHA256SUMS) ||
    fail "the $name build's SHA256SUMS does not match its files"
}

second=$work/second-build/elsewhere/porumina
if [[ -n $against ]]; then
  # The first build is this shell's, so the second changes each setting away from it.
  first_dist=$against
  [[ -f $first_dist.log ]] || fail "no $first_dist.log, the log of its packing (tools/test.sh writes it)"
  check_dist first "$first_dist" "$first_dist.log"
  mask=077 zone=GMT-14 locale=(LOCPATH="$work/locales" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 LANGUAGE=ja)
  [[ $(umask) == *077 ]] && mask=022
  [[ ${TZ:-} == GMT-14 ]] && zone=GMT+12
  if [[ $(date -u -d @0 +%A) == 木曜日 ]]; then
    locale=(LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE=)
  fi
  say "first build: this checkout's, packed in $first_dist (umask $(umask), TZ=${TZ:-unset}," \
    "LANG=${LANG:-unset}, LC_ALL=${LC_ALL:-unset})"
  # The libraries of the Windows program and the page are this checkout's when their sources are
  # byte for byte the ones the second build fetches (tools/deps.sh reuse): they come from Debian
  # and are built once per machine; the toy's own files are all built anew.
  build second "$second" "$mask" "${locale[@]}" TZ="$zone" \
    PORUMINA_WEB_LIBRARIES_FROM="$source_dir/build-web/deps" \
    PORUMINA_WINDOWS_LIBRARIES_FROM="$source_dir/build-windows/deps" "${later[@]}"
else
  first=$work/a/porumina
  first_dist=$first/dist
  build first "$first" 022 LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE= TZ=GMT+12
  build second "$second" 077 LOCPATH="$work/locales" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 \
    LANGUAGE=ja TZ=GMT-14 "${later[@]}"
fi

if ! cmp -s "$first_dist/SHA256SUMS" "$second/dist/SHA256SUMS"; then
  echo "release-check: the two builds differ:" >&2
  diff -u "$first_dist/SHA256SUMS" "$second/dist/SHA256SUMS" >&2 || true
  echo "--- diffoscope, first build against second:" >&2
  diffoscope --text - --max-text-report-size 262144 --exclude-directory-metadata=yes \
    "$first_dist" "$second/dist" >&2 || true
  fail "the release is not reproducible"
fi
say "both builds agree on SHA256SUMS:"
cat "$first_dist/SHA256SUMS"
