#!/usr/bin/env bash
# Runs the real program with part of its installation missing and checks that it gives up at
# once with its reason on stderr and a non-zero exit code; and runs its command line, which is
# answered without a display, in English and in Japanese.
#   check_installation.sh CHECK PATH/TO/porumina
# CHECK: no-display[-ja], no-midi-library, help[-ja], version, bad-argument[-ja]. The Japanese
# checks use the ja_JP.UTF-8 locale the build made in PORUMINA_TEST_LOCALES.
set -uo pipefail
check=$1
program=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/porumina-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# English, the C locale's language, unless the check asks for Japanese.
language=(env LC_ALL=C.UTF-8 LANGUAGE=)
if [[ $check == *-ja ]]; then
  language=(env LOCPATH="${PORUMINA_TEST_LOCALES:-}" LC_ALL= LANG=ja_JP.UTF-8 LANGUAGE=)
  if [[ -n $("${language[@]}" locale 2>&1 >/dev/null) ]]; then
    echo "FAIL: the ja_JP.UTF-8 locale is not in '${PORUMINA_TEST_LOCALES:-}'"
    exit 1
  fi
fi

# What the check expects: the exit status, the stream that holds the text, and the text.
stream=stderr.txt
case $check in
no-display | no-display-ja)
  # Run where it was built, data folder and library beside it, with a display that is not there.
  expected_status=1
  expected='cannot connect to the display (DISPLAY=:99999)'
  [[ $check == no-display-ja ]] && expected='ディスプレイに接続できません (DISPLAY=:99999)'
  DISPLAY=:99999 timeout 20 "${language[@]}" "$program" >stdout.txt 2>stderr.txt
  status=$?
  ;;
no-midi-library)
  # A copy of the program alone: the loader finds no library beside it.
  expected_status=
  expected='libGuruGuruSMF.so'
  cp "$program" ./porumina
  env -u LD_LIBRARY_PATH -u LD_PRELOAD timeout 20 ./porumina >stdout.txt 2>stderr.txt
  status=$?
  ;;
help | help-ja | version | bad-argument | bad-argument-ja)
  # No display at all: the answer must not need one.
  case $check in
  help) expected_status=0 stream=stdout.txt args=(--help)
    expected='--version  show the version and exit' ;;
  help-ja) expected_status=0 stream=stdout.txt args=(--help)
    expected='--version  バージョンを表示して終了します' ;;
  version) expected_status=0 stream=stdout.txt args=(--version)
    expected="porumina ${PORUMINA_VERSION:?}" ;;
  bad-argument) expected_status=2 args=(--bogus) expected='porumina: unknown argument: --bogus' ;;
  bad-argument-ja) expected_status=2 args=(--bogus) expected='porumina: 不明な引数です: --bogus' ;;
  esac
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "${language[@]}" "$program" "${args[@]}" \
    >stdout.txt 2>stderr.txt
  status=$?
  ;;
*)
  echo "unknown check: $check" >&2
  exit 2
  ;;
esac

echo "exit code $status; stdout:"
cat stdout.txt
echo "stderr:"
cat stderr.txt
fail=0
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "FAIL: the program did not end within 20 s"
  fail=1
elif [ -z "$expected_status" ] && [ "$status" -eq 0 ]; then
  echo "FAIL: the program succeeded"
  fail=1
elif [ -n "$expected_status" ] && [ "$status" -ne "$expected_status" ]; then
  echo "FAIL: exit code $status, expected $expected_status"
  fail=1
fi
if ! grep -qF -- "$expected" "$stream"; then
  echo "FAIL: ${stream%.txt} does not say: $expected"
  fail=1
fi
if grep -qE 'Sanitizer|runtime error:' stderr.txt; then
  echo "FAIL: sanitizer report"
  fail=1
fi
exit $fail
