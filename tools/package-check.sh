#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it with apt, starts the installed
# toy from an unrelated working directory under its own X server, closes its window the way a
# user would and purges the package again. It installs into the system, so it only runs as root (CI); elsewhere it skips.
# Usage: tools/package-check.sh [BUILD_DIR]   (default: build; configured here if it is not yet)
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -ne 0 ]]; then
  echo "package-check: skipped (installs a package into the system, needs root)"
  exit 0
fi

build_dir=$(realpath -m "${1:-build}")
for tool in cmake cpack apt-get dpkg-deb Xvfb xdotool xwininfo desktop-file-validate \
  appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "package-check: $tool is missing (tools/deps.sh installs it)" >&2
    exit 1
  fi
done

fail() {
  echo "package-check: FAILED: $*" >&2
  exit 1
}

work=$(mktemp -d /tmp/porumina-package-check.XXXXXX)
xvfb_pid=""
toy_pid=""
installed=0
cleanup() {
  local status=$?
  if [[ -n $toy_pid ]] && kill -0 "$toy_pid" 2>/dev/null; then
    kill "$toy_pid" 2>/dev/null || true
    wait "$toy_pid" 2>/dev/null || true
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [[ $installed -eq 1 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -q porumina >/dev/null || status=1
  fi
  if [[ $status -ne 0 ]]; then
    for log in "$work"/*.log; do
      [[ -s $log ]] && { echo "--- $(basename "$log")"; cat "$log"; }
    done >&2
  fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT

echo "=== Building the package in $build_dir ==="
if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build_dir" -j2
rm -f "$build_dir"/porumina_*.deb
(cd "$build_dir" && cpack -G DEB)
packages=("$build_dir"/porumina_*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || fail "expected one porumina_*.deb in $build_dir"
package=${packages[0]}
dpkg-deb --field "$package" Package Version Architecture Section Depends

echo "=== Lintian ==="
# Default settings: every error and every warning fails the check; notes (I:) do not.
if ! command -v lintian >/dev/null; then
  fail "lintian is missing (tools/deps.sh test installs it)"
fi
lintian_report=$(lintian --fail-on none --tag-display-limit 0 "$package" 2>"$work/lintian.log") ||
  fail "lintian could not check the package: $(cat "$work/lintian.log")"
if grep -E '^[EW]: ' <<<"$lintian_report"; then
  fail "lintian reports errors or warnings"
fi
echo "lintian: no errors, no warnings"

echo "=== Hardening of every ELF file in the package ==="
command -v hardening-check >/dev/null || fail "hardening-check is missing (tools/deps.sh test installs it)"
dpkg-deb -x "$package" "$work/contents"
# Control-flow protection is built (-fcf-protection) but cannot show: the C start-up files of
# Debian 12 and 13 (Scrt1.o, crti.o, crtn.o) carry no IBT/SHSTK property, so the linker marks no
# program built there, /usr/bin/ls included. Branch protection (BTI, PAC) is an arm64 feature
# that Debian 13's hardening-check reports on every architecture; it does not apply on amd64.
hardening_skips=(--nocfprotection)
# --help exits 1, so its text is taken whole before it is searched.
hardening_help=$(hardening-check --help 2>&1 || true)
if [[ $(dpkg --print-architecture) != arm64 && $hardening_help == *--nobranchprotection* ]]; then
  hardening_skips+=(--nobranchprotection)
fi
elf_files=0
while IFS= read -r -d '' file; do
  [[ $(head -c 4 "$file" | od -An -c | tr -d ' ') == '177ELF' ]] || continue
  elf_files=$((elf_files + 1))
  # PIE, stack protector, fortified functions, read-only relocations, immediate binding and
  # stack clash protection; a file with nothing to protect is reported as such and passes, "no"
  # in any line fails.
  hardening-check "${hardening_skips[@]}" "$file" ||
    fail "hardening-check fails for ${file#"$work/contents"}"
done < <(find "$work/contents" -type f -print0)
[[ $elf_files -gt 0 ]] || fail "no ELF file found in the package"
# The installed search path, like the build tree's, must never reach the working directory.
tests/check_library_paths.sh "$work/contents" "$work/contents/usr/lib/games/porumina/porumina" ||
  fail "a file in the package searches for libraries relative to the working directory"

echo "=== Installing $(basename "$package") ==="
# --reinstall: a package of the same version left from an earlier run must not be kept instead.
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --reinstall "$package"
installed=1
[[ -x /usr/games/porumina ]] || fail "/usr/games/porumina was not installed"
app_id=$(sed -n 's/^PORUMINA_APP_ID:STRING=//p' "$build_dir/CMakeCache.txt")
desktop-file-validate "/usr/share/applications/$app_id.desktop" ||
  fail "the installed desktop entry is not valid"
# Software centres read this. Errors, warnings and pedantic findings fail; the infos are shown
# (the default id lies under the reserved .invalid domain, which the validator cannot know as a
# domain; Debian 12's validator does not know the newer <developer> element).
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
[[ -f $metainfo ]] || fail "$metainfo was not installed"
appstream_report=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || true
echo "$appstream_report"
if grep -qE '^[EWP]: ' <<<"$appstream_report" ||
  ! grep -q 'Validation was successful' <<<"$appstream_report"; then
  fail "appstreamcli finds fault with $metainfo"
fi
for size in 16 32 48 64 128 256; do
  [[ -f /usr/share/icons/hicolor/${size}x${size}/apps/porumina.png ]] ||
    fail "the ${size}x${size} icon was not installed"
done

echo "=== The installed toy's command line, in English and in Japanese ==="
# No display needed. The Japanese locale is built here from the locales package, so the system's
# locale configuration stays as it is; the catalogue is the installed one.
[[ -f /usr/share/locale/ja/LC_MESSAGES/porumina.mo ]] || fail "the Japanese catalogue was not installed"
[[ -f /usr/share/man/ja/man6/porumina.6.gz ]] || fail "the Japanese manual page was not installed"
mkdir "$work/locales"
localedef --no-archive -i ja_JP -f UTF-8 "$work/locales/ja_JP.UTF-8" ||
  fail "cannot build the ja_JP.UTF-8 locale (tools/deps.sh test installs locales)"
version=$(env -u DISPLAY /usr/games/porumina --version) || fail "--version failed"
[[ $version =~ ^porumina\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version says '$version'"
env -u DISPLAY LC_ALL=C.UTF-8 LANGUAGE= /usr/games/porumina --help | grep -qF -- '--version  show the version and exit' ||
  fail "--help is not English under C.UTF-8"
env -u DISPLAY LOCPATH="$work/locales" LC_ALL= LANGUAGE= LANG=ja_JP.UTF-8 /usr/games/porumina --help |
  grep -qF -- '--version  バージョンを表示して終了します' || fail "--help is not Japanese under ja_JP.UTF-8"

# Waits until the command "${@:3}" succeeds, failing with what it waited for ($2) after $1 s: a
# limit that only stops a hang, as a busy machine is slow at everything.
wait_until() {
  local limit=$1 what=$2
  local deadline=$((SECONDS + limit))
  shift 2
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what: not within $limit s"
    sleep 0.1
  done
}

echo "=== Starting the installed toy from another directory ==="
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
xvfb_reported() {
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
  [[ $(wc -l <"$work/display") -ge 1 ]]
}
wait_until 60 "Xvfb reporting its display" xvfb_reported
display=":$(head -n 1 "$work/display")"
[[ $display != ":" ]] || fail "Xvfb did not report its display"
export DISPLAY=$display

mkdir "$work/elsewhere"
# The launcher execs the program, so this process id is the toy's own.
(cd "$work/elsewhere" && exec /usr/games/porumina) >"$work/porumina.log" 2>&1 &
toy_pid=$!

window=""
for candidate in $(timeout 60 xdotool search --sync --onlyvisible --pid "$toy_pid" || true); do
  geometry=$(xwininfo -id "$candidate" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  if [[ $geometry == 400x256 ]]; then
    window=$candidate
    break
  fi
done
[[ -n $window ]] || fail "no 400x256 window from the installed toy within 60 s"
echo "window $window is up (400x256)"
[[ $(readlink "/proc/$toy_pid/cwd") == /usr/share/games/porumina ]] ||
  fail "the toy runs in $(readlink "/proc/$toy_pid/cwd"), not beside its data folder"

echo "=== Closing the window ==="
# The end-to-end tests' X11 helper sends the close request as a window manager would.
probe=$build_dir/tests/e2e/x11probe
if [[ ! -x $probe ]]; then
  cmake --build "$build_dir" --target x11probe -j2
fi
"$probe" close "$window"
toy_ended() { ! kill -0 "$toy_pid" 2>/dev/null; }
wait_until 60 "the toy exiting after its window was closed" toy_ended
toy_status=0
wait "$toy_pid" || toy_status=$?
toy_pid=""
[[ $toy_status -eq 0 ]] || fail "the toy exited with status $toy_status"

echo "=== Removing the package ==="
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -q porumina
installed=0
[[ ! -e /usr/games/porumina && ! -e /usr/lib/games/porumina && ! -e /usr/share/games/porumina ]] ||
  fail "files left behind after removal"
echo "package-check: OK"
