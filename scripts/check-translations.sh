#!/usr/bin/env bash
# The translations of the desktop entry and the AppStream file: po/garagepals.pot holds every text
# the two files have, every catalogue of po/LINGUAS translates all of them (nothing missing,
# nothing fuzzy) and is well formed, the built files carry every language, and both validators
# accept them, with the project's addresses and without.
#   scripts/check-translations.sh [BUILD_DIR]      default build/
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-translations: $*" >&2; exit 1; }
po="$top/po"
id=org.garagepals.GaragePals

"$po/update-pot.sh" "$work/fresh.pot"
# The same texts both ways (the references may differ).
msgcmp --use-untranslated "$po/garagepals.pot" "$work/fresh.pot" 2>/dev/null &&
  msgcmp --use-untranslated "$work/fresh.pot" "$po/garagepals.pot" 2>/dev/null ||
  fail "po/garagepals.pot is out of date: run po/update-pot.sh"

mapfile -t languages < <(grep -v '^\s*#' "$po/LINGUAS" | grep -v '^\s*$')
[ ${#languages[@]} -ge 12 ] || fail "po/LINGUAS names ${#languages[@]} languages"
for f in "$po"/*.po; do
  l=$(basename "$f" .po)
  printf '%s\n' "${languages[@]}" | grep -qx "$l" || fail "po/$l.po is not in po/LINGUAS"
done
for l in "${languages[@]}"; do
  f="$po/$l.po"
  [ -f "$f" ] || fail "po/LINGUAS names $l, but there is no po/$l.po"
  msgfmt --check --output-file=/dev/null "$f" || fail "po/$l.po is not a well-formed catalogue"
  msgcmp "$f" "$work/fresh.pot" 2>"$work/cmp" || fail "po/$l.po misses texts: $(cat "$work/cmp")"
  [ -z "$(msgattrib --only-fuzzy --no-obsolete "$f")" ] || fail "po/$l.po has fuzzy translations"
  [ -z "$(msgattrib --untranslated --no-obsolete "$f")" ] || fail "po/$l.po has untranslated texts"
  grep -q "^\"Language: $l\\\\n\"" "$f" || fail "po/$l.po does not say Language: $l"
done

# The built files: each language in each translated key, and every text of the AppStream file.
desktop="$build/packaging/$id.desktop"
metainfo="$build/packaging/$id.metainfo.xml"
[ -f "$desktop" ] && [ -f "$metainfo" ] || fail "no translated files in $build/packaging (build first)"
texts=$(grep -c '^msgid "..*"' "$work/fresh.pot")
for l in "${languages[@]}"; do
  for key in Name GenericName Comment Keywords; do
    grep -q "^$key\[$l\]=" "$desktop" || fail "the desktop entry has no $key[$l]"
  done
  [ "$(grep -c "^Name\[$l\]=" "$desktop")" -eq 2 ] || fail "the desktop entry's Kiosk action has no Name[$l]"
done
# Validated as they are (no addresses unless the build has some), and with addresses.
desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/validate" || { cat "$work/validate"; fail "appstreamcli refuses $metainfo"; }
version=$(sed -n 's/^project(GaragePals VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
cmake -DGP_PROJECT_URL=https://garagepals.example/games -DGP_APP_ID=$id -DPROJECT_VERSION="$version" \
  -DGP_RELEASE_DATE=2026-12-24 -DOUTPUT="$work/with-url.metainfo.template" -P "$top/packaging/metainfo-template.cmake"
GETTEXTDATADIRS="$po" msgfmt --xml --template="$work/with-url.metainfo.template" -d "$po" -o "$work/$id.metainfo.xml"
for file in "$metainfo" "$work/$id.metainfo.xml"; do
  for l in "${languages[@]}"; do
    n=$(grep -c "xml:lang=\"$l\"" "$file")
    want=$texts
    # Without addresses the five screenshot captions are not there; the desktop entry's own four
    # (the name, the kind of game, the keywords, the kiosk action) never are.
    grep -q '<screenshots>' "$file" || want=$((want - 5))
    want=$((want - 4))
    [ "$n" -eq "$want" ] || fail "$(basename "$file"): $n texts in $l, $want expected"
  done
done
grep -q '<url type="bugtracker">https://garagepals.example/games/issues</url>' "$work/$id.metainfo.xml" ||
  fail "the project's address does not reach the AppStream file"
appstreamcli validate --no-net --pedantic "$work/$id.metainfo.xml" >"$work/validate" ||
  { cat "$work/validate"; fail "appstreamcli refuses the AppStream file with addresses"; }
echo "check-translations: ${#languages[@]} languages, $texts texts each, both files valid"
