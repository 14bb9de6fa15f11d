#!/usr/bin/env bash
# Proves that the README's two commands set everything up on a fresh Debian: each runs in its own
# new minimal root (debootstrap --variant=minbase RELEASE) holding a clone of the commit under
# test, with nothing installed beyond what the command installs itself.
#
#   tools/fresh-machine.sh [--commit REV] [bookworm] [trixie] [test] [run]
#                          (default: HEAD, both releases, both commands)
#
#   test  tools/test.sh must exit 0 and print ctest's summaries.
#   run   tools/run.sh must open the toy's window on an X server of this machine; the window is
#         then closed the way a window manager closes it, and the toy must exit with status 0.
#
# Each release's bare root is cached as a tarball in $PORUMINA_FRESH_CACHE (default
# /var/cache/porumina-fresh-machine), so later runs skip debootstrap; the packages the roots
# download are kept there too (archives-RELEASE/), as an apt proxy would keep them: apt checks each
# against the signed lists as it would a download. The Debian mirror is the one
# this machine's apt configuration names; a release it does not list is fetched from the same
# mirrors under that release's suite names. Needs root: it mounts and chroots.
# Environment: PORUMINA_FRESH_KEEP=1 keeps a failed root for a look inside.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
cache_dir=${PORUMINA_FRESH_CACHE:-/var/cache/porumina-fresh-machine}
# The releases the README supports; Debian 12 and Debian 13.
supported_releases=(bookworm trixie)
# Each step is bounded, so a stalled download or a hung program fails instead of waiting forever.
debootstrap_limit=1800
test_limit=3600
run_limit=1800
window_close_limit=60

say() { echo "fresh-machine: $*"; }
die() {
  echo "fresh-machine: $*" >&2
  exit 1
}

usage="usage: tools/fresh-machine.sh [--commit REV] [bookworm] [trixie] [test] [run]"
commit=HEAD
commands=()
releases=()
while [[ $# -gt 0 ]]; do
  case $1 in
  --commit)
    commit=${2:?--commit needs a revision}
    shift 2
    ;;
  test | run)
    commands+=("$1")
    shift
    ;;
  bookworm | trixie)
    releases+=("$1")
    shift
    ;;
  *) die "$usage" ;;
  esac
done
[[ ${#commands[@]} -gt 0 ]] || commands=(test run)
[[ ${#releases[@]} -gt 0 ]] || releases=("${supported_releases[@]}")

[[ $(id -u) -eq 0 ]] || die "needs root (it runs debootstrap, mounts and chroots); run it with sudo"
commit=$(git -C "$source_dir" rev-parse --verify "$commit^{commit}") ||
  die "$commit is not a commit of $source_dir"

# --- What this machine needs to run the check -----------------------------------------------
host_tools=(debootstrap:debootstrap wget:wget git:git Xvfb:xvfb g++:g++ findmnt:util-linux
  unshare:util-linux)
missing=()
for entry in "${host_tools[@]}"; do
  command -v "${entry%%:*}" >/dev/null || missing+=("${entry#*:}")
done
[[ -f /usr/include/X11/Xlib.h ]] || missing+=(libx11-dev)
if [[ ${#missing[@]} -gt 0 ]]; then
  say "installing on this machine: ${missing[*]}"
  apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q)
  { "${apt[@]}" update && "${apt[@]}" install --no-install-recommends "${missing[@]}"; } >&2 ||
    die "could not install ${missing[*]} on this machine"
fi

# --- The mirrors, from this machine's apt configuration ----------------------------------
# apt itself reads every sources file and format; ask it instead of parsing them here.
mapfile -t targets < <(apt-get indextargets \
  --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' 2>/dev/null |
  awk '$1 == "deb" {print $2, $3, $4}' | sort -u)
host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

# Prints the apt lines for a release: this machine's own lines for it (updates and security
# included) or, for a release it does not use, its own release's lines under the other name.
sources_for() {
  local release=$1 from=$1 target uri suite component found=0
  for target in "${targets[@]}"; do
    read -r _ suite _ <<<"$target"
    [[ $suite == "$release" ]] && found=1
  done
  [[ $found -eq 1 ]] || from=$host_release
  for target in "${targets[@]}"; do
    read -r uri suite component <<<"$target"
    [[ -n $from && ($suite == "$from" || $suite == "$from"-*) ]] || continue
    echo "deb ${uri%/} $release${suite#"$from"} $component"
  done
}

# --- Work folder and clean-up ---------------------------------------------------------------
work=$(mktemp -d /var/tmp/porumina-fresh.XXXXXX)
xvfb_pid=""
run_pid=""
roots=()

# Mount points below a folder, deepest first.
mounts_below() {
  findmnt -rn -o TARGET | awk -v top="$1" 'index($0, top "/") == 1 || $0 == top' | sort -r
}

# Unmounts everything below a root, then deletes it; never deletes through a mount.
remove_root() {
  local root=$1 mount
  [[ -d $root ]] || return 0
  while read -r mount; do
    [[ -n $mount ]] && umount "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
  done < <(mounts_below "$root")
  if [[ -n $(mounts_below "$root") ]]; then
    echo "fresh-machine: NOT deleting $root: still mounted below it:" >&2
    mounts_below "$root" >&2
    return 1
  fi
  rm -rf --one-file-system "$root"
}

cleanup() {
  local status=$? root
  [[ -n $run_pid ]] && kill -- -"$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  for root in "${roots[@]}"; do
    if [[ $status -ne 0 && ${PORUMINA_FRESH_KEEP:-0} == 1 ]]; then
      echo "fresh-machine: kept $root" >&2
      continue
    fi
    remove_root "$root" || status=1
  done
  if [[ $status -eq 0 || ${PORUMINA_FRESH_KEEP:-0} != 1 ]]; then
    rm -rf --one-file-system "$work"
  fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Runs one step with its output in a log; on failure names the step and the root and shows the
# log's end.
step() {
  local name=$1 root=$2 log=$3
  shift 3
  local started=$SECONDS status=0
  "$@" >"$log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    {
      echo "fresh-machine: FAILED: step '$name' (exit $status) in root $root"
      echo "--- what failed in $log:"
      grep -nE 'FAILED|: error: |^[EW]: ' "$log" | head -n 30 || true
      # A failed test's own output follows its result line (ctest --output-on-failure).
      grep -nE -A 12 '\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception' "$log" | head -n 60 || true
      echo "--- last lines of $log:"
      tail -n 40 "$log"
    } >&2
    return $status
  fi
  say "$name: done in $((SECONDS - started)) s"
}

# --- The bare root of a release, cached -----------------------------------------------------
# Sets `tarball` to the release's bare root, making it with debootstrap when the cache lacks it.
prepare_bare_root() {
  local release=$1 sources mirror key
  sources=$(sources_for "$release")
  mirror=$(awk -v release="$release" '$3 == release {print $2; exit}' <<<"$sources")
  [[ -n $mirror ]] ||
    die "no Debian mirror for $release in this machine's apt configuration (apt-get indextargets lists none)"
  say "$release: mirror $mirror (from apt's configuration)"
  timeout 30 wget -q -O /dev/null "$mirror/dists/$release/Release" ||
    die "the mirror $mirror cannot be reached for $release (no network, or the mirror is down)"
  key=$(printf '%s %s minbase' "$mirror" "$release" | sha256sum | cut -c1-12)
  tarball=$cache_dir/$release-minbase-$key.tar.gz
  if [[ -s $tarball && -s $tarball.sha256 ]] &&
    (cd "$cache_dir" && sha256sum --quiet -c "$(basename "$tarball").sha256" 2>/dev/null); then
    say "$release: bare root from the cache $tarball"
    return
  fi
  say "$release: making a bare root with debootstrap (cached afterwards in $cache_dir)"
  mkdir -p "$cache_dir"
  rm -f "$tarball" "$tarball.sha256"
  local bare=$work/bare-$release
  roots+=("$bare")
  step "debootstrap $release" "$bare" "$work/debootstrap-$release.log" \
    timeout "$debootstrap_limit" debootstrap --variant=minbase "$release" "$bare" "$mirror"
  # The root gets the same Debian suites this machine uses (updates and security included).
  rm -f "$bare/etc/apt/sources.list.d/"*
  printf '%s\n' "$sources" >"$bare/etc/apt/sources.list"
  rm -rf "$bare"/var/cache/apt/archives/*.deb "$bare"/var/lib/apt/lists/*
  tar -C "$bare" --numeric-owner -czf "$tarball.part" .
  mv "$tarball.part" "$tarball"
  (cd "$cache_dir" && sha256sum "$(basename "$tarball")" >"$(basename "$tarball").sha256")
  remove_root "$bare"
}

# A fresh root with a clone of the commit under test in /src/porumina.
new_root() {
  local root=$1
  mkdir -p "$root"
  roots+=("$root")
  tar -C "$root" --numeric-owner -xzf "$tarball"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # Packages installed into a chroot must not start daemons on this machine.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  # The root is thrown away after one command, so dpkg need not sync each file it unpacks.
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/porumina-fresh-machine"
  mkdir -p "$root/src"
  git clone -q --no-checkout "$source_dir" "$root/src/porumina"
  git -C "$root/src/porumina" checkout -q --detach "$commit"
}

# Runs a shell command inside a root as root, in a clean environment and a mount namespace of its
# own: /proc, /dev, /dev/pts, a tmpfs on /dev/shm, the release's package cache as apt's archives
# and, with x11=yes, this machine's X socket folder. It unmounts them when the command ends, after
# apt has dropped the cached packages that the mirror no longer has.
#   in_root ROOT yes|no ARCHIVES COMMAND [NAME=VALUE...]
chroot_script='
  root=$1 x11=$2 archives=$3 command=$4
  shift 4
  mount -t proc proc "$root/proc" && mount --bind /dev "$root/dev" &&
    mount --bind /dev/pts "$root/dev/pts" && mount -t tmpfs -o mode=1777 shm "$root/dev/shm" &&
    mount --bind "$archives" "$root/var/cache/apt/archives" ||
    exit 1
  mounted=(var/cache/apt/archives dev/shm dev/pts dev proc)
  if [ "$x11" = yes ]; then
    mkdir -p "$root/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" || exit 1
    mounted=(tmp/.X11-unix "${mounted[@]}")
  fi
  status=0
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 "$@" /bin/bash -c "$command" || status=$?
  chroot "$root" apt-get -qq autoclean >/dev/null 2>&1 || true
  for mount in "${mounted[@]}"; do
    umount "$root/$mount" 2>/dev/null || umount -l "$root/$mount"
  done
  exit $status'
in_root=(unshare --mount --propagation private -- bash -c "$chroot_script" in-root)

total_started=$SECONDS
summary_text=""
for release in "${releases[@]}"; do
  prepare_bare_root "$release"
  archives=$cache_dir/archives-$release
  mkdir -p "$archives/partial"
  for command in "${commands[@]}"; do
    root=$work/root-$release-$command
    new_root "$root"
    say "$release: $command: root $root, commit $(git -C "$source_dir" rev-parse --short "$commit")"
    case $command in
    test)
      log=$work/test-$release.log
      started=$SECONDS
      step "README test command (tools/test.sh)" "$root" "$log" \
        timeout "$test_limit" "${in_root[@]}" "$root" no "$archives" 'cd /src/porumina && tools/test.sh'
      summaries=$(grep -cE '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" || true)
      [[ $summaries -ge 2 ]] || {
        echo "fresh-machine: FAILED: tools/test.sh printed $summaries ctest summaries, expected 2" >&2
        tail -n 40 "$log" >&2
        exit 1
      }
      say "$release: test: from a bare root to the test summary in $((SECONDS - started)) s"
      # Where the time went, from the test command's stage lines, and what did not run.
      grep -E '^=== .* \(at [0-9]+ s\) ===$' "$log" | sed "s/^/fresh-machine: $release: /" || true
      skipped=$(grep -oE '^[[:space:]]*[0-9]+ - [A-Za-z0-9_.]+ \(Skipped\)' "$log" | awk '{ print $3 }' |
        sort -u | tr '\n' ' ' || true)
      say "$release: test: skipped: ${skipped:-none}"
      # Kept for the end, so that the log closes with the test runner's own summaries.
      summary_text+=$'\n'"fresh-machine: $release: ctest summaries (release build, then sanitizer build):"
      summary_text+=$'\n'$(grep -E '^[0-9]+% tests passed|^Total Test time' "$log")
      ;;
    run)
      # The toy's window goes to an X server of this machine, reached through its socket folder.
      mkdir -p "$root/tmp/.X11-unix"
      rm -f "$work/display"
      Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
      xvfb_pid=$!
      # A minute at most: a busy machine is slow to start a server, and the limit only stops a hang.
      deadline=$((SECONDS + 60))
      until [[ -s $work/display ]]; do
        kill -0 "$xvfb_pid" 2>/dev/null || die "Xvfb did not start: $(cat "$work/xvfb.log")"
        ((SECONDS < deadline)) || die "Xvfb did not report its display within 60 s"
        sleep 0.1
      done
      display=":$(head -n 1 "$work/display")"
      # The helper that closes a window as a window manager does, built from the commit under test.
      g++ -O1 -o "$work/x11probe" "$root/src/porumina/tests/e2e/x11probe.cpp" -lX11 ||
        die "could not build the X11 helper"

      log=$work/run-$release.log
      started=$SECONDS
      # A session of its own, so that a toy which never closes can be stopped with all it started.
      setsid timeout "$run_limit" "${in_root[@]}" "$root" yes "$archives" 'cd /src/porumina && exec tools/run.sh' \
        "DISPLAY=$display" >"$log" 2>&1 &
      run_pid=$!
      window=""
      while [[ -z $window ]]; do
        if ! kill -0 "$run_pid" 2>/dev/null; then
          run_status=0
          wait "$run_pid" || run_status=$?
          echo "fresh-machine: FAILED: step 'README run command (tools/run.sh)' ended (exit" \
            "$run_status) before its window appeared, in root $root" >&2
          echo "--- last lines of $log:" >&2
          tail -n 40 "$log" >&2
          exit 1
        fi
        window=$(DISPLAY=$display "$work/x11probe" list 2>/dev/null |
          awk -F'\t' '$2 == "viewable" && $3 ~ /^400x256\+/ {print $1; exit}')
        [[ -n $window ]] || sleep 1
      done
      say "$release: run: from a bare root to the toy's window in $((SECONDS - started)) s"
      DISPLAY=$display "$work/x11probe" close "$window" || die "could not send the close request"
      for _ in $(seq $((window_close_limit * 10))); do
        kill -0 "$run_pid" 2>/dev/null || break
        sleep 0.1
      done
      if kill -0 "$run_pid" 2>/dev/null; then
        kill -- -"$run_pid" 2>/dev/null || true
        echo "fresh-machine: FAILED: the toy did not exit within $window_close_limit s of the" \
          "close request, in root $root" >&2
        tail -n 40 "$log" >&2
        exit 1
      fi
      run_status=0
      wait "$run_pid" || run_status=$?
      run_pid=""
      if [[ $run_status -ne 0 ]]; then
        echo "fresh-machine: FAILED: the toy exited with status $run_status after the close" \
          "request, in root $root" >&2
        tail -n 40 "$log" >&2
        exit 1
      fi
      say "$release: run: the window closed and the toy exited with status 0"
      kill "$xvfb_pid" 2>/dev/null || true
      wait "$xvfb_pid" 2>/dev/null || true
      xvfb_pid=""
      ;;
    esac
    remove_root "$root"
  done
done
say "OK (${releases[*]}: ${commands[*]}) in $((SECONDS - total_started)) s"
[[ -z $summary_text ]] || echo "$summary_text"
