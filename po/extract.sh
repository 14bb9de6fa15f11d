#!/usr/bin/env bash
# Writes the template of every message the program and its tools translate, taken from the
# sources, so the template is never kept by hand.
#
#   po/extract.sh SOURCE_DIR OUT.pot
set -euo pipefail
source_dir=$1
out=$2
cd "$source_dir"
# Tr() takes a text, TrFormat() a pattern whose %N$s directives msgfmt checks in translations.
find platform program velk resources tools tests/soak -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
  xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=Tr --keyword=TrFormat:1 \
    --flag=TrFormat:1:c-format --package-name=porumina --no-location --sort-output \
    --files-from=- --output="$out"
