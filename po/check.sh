#!/usr/bin/env bash
# Fails when a catalogue is not complete and exact for the sources:
#   - msgfmt --check finds a fault (a translation that drops or adds a %N$s directive, say);
#   - an entry is untranslated or fuzzy;
#   - a text the sources translate has no entry, or an entry's text is no longer in the sources.
#
#   po/check.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
mkdir -p "$work"
pot="$work/porumina.pot"
bash "$source_dir/po/extract.sh" "$source_dir" "$pot"
status=0
while read -r language; do
  [[ -z $language || $language == \#* ]] && continue
  po="$source_dir/po/$language.po"
  # The template's flags, not the catalogue's copy of them, decide what msgfmt checks.
  merged="$work/$language.merged.po"
  msgmerge --quiet --no-fuzzy-matching --output-file="$merged" "$po" "$pot"
  for file in "$po" "$merged"; do
    if ! statistics=$(msgfmt --check --statistics --output-file=/dev/null "$file" 2>&1); then
      echo "$file: msgfmt --check failed:"
      echo "$statistics"
      status=1
    fi
  done
  echo "$language: $statistics"
  if grep -Eq 'untranslated|fuzzy' <<<"$statistics"; then
    echo "$po: every entry must be translated and none fuzzy"
    status=1
  fi
  if ! msgcmp "$po" "$pot"; then
    echo "$po: texts in the sources without a translation (above)"
    status=1
  fi
  if ! msgcmp --use-untranslated "$pot" "$po" 2>"$work/$language.stale"; then
    sed 's/this message is used but not defined in/this entry is no longer in the sources:/' \
      "$work/$language.stale"
    echo "$po: entries whose text the sources no longer have (above)"
    status=1
  fi
done <"$source_dir/po/LINGUAS"
exit $status
