#!/usr/bin/env bash
# Writes po/garagepals.pot, the template of every translation, from the desktop entry and the
# AppStream file in packaging/, and brings each catalogue in po/LINGUAS up to date with it (new
# texts come in untranslated, changed ones fuzzy). Run it after changing a translated text there.
#   po/update-pot.sh [OUTPUT]     OUTPUT: write the template there and leave the catalogues alone
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
out=${1:-$here/garagepals.pot}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$top"
xgettext --from-code=UTF-8 --omit-header --add-comments --add-location=file -L Desktop -o "$work/desktop.pot" \
  packaging/garagepals.desktop.in
xgettext --from-code=UTF-8 --omit-header --add-comments --add-location=file --its=po/its/garagepals-metainfo.its -o "$work/metainfo.pot" \
  packaging/garagepals.metainfo.xml.in
{
  printf '# The texts of Garage Pals that reach the desktop and the software centres.\n'
  printf '# This file is distributed under the same licence as the game (MIT).\n'
  printf 'msgid ""\nmsgstr ""\n'
  printf '"Project-Id-Version: garagepals\\n"\n'
  printf '"Content-Type: text/plain; charset=UTF-8\\n"\n'
  printf '"Content-Transfer-Encoding: 8bit\\n"\n\n'
  msgcat --use-first --no-wrap --add-location=file "$work/desktop.pot" "$work/metainfo.pot"
} > "$work/garagepals.pot"
mv "$work/garagepals.pot" "$out"
[ $# -eq 0 ] || exit 0
while read -r lang; do
  case "$lang" in ''|'#'*) continue ;; esac
  msgmerge --quiet --update --backup=none --no-wrap --add-location=file "$here/$lang.po" "$out"
done < "$here/LINGUAS"
