#!/usr/bin/env bash
# Builds the Debian package of the game (Debian 12) into build-package/:
# garagepals_<version>_<arch>.deb, with its dependencies found by dpkg-shlibdeps, and checks it
# with lintian (any error fails). Install it with: sudo apt install ./build-package/garagepals_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
fail() { echo "package: $*" >&2; exit 1; }

version=$(sed -n 's/^project(GaragePals VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
changelog=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
[ "$version" = "$changelog" ] || fail "CMakeLists.txt says version $version, debian/changelog $changelog"
# Every package that scripts/play.sh installs for the game is named in debian/control (to build
# it, or recommended beside it).
while read -r pkg; do
  case "$pkg" in ''|'#'*|build-essential) continue ;; esac
  grep -qE "(^|[ ,])$pkg([ ,(]|$)" "$top/debian/control" || fail "debian/control does not name $pkg (scripts/packages-game.txt)"
done < "$top/scripts/packages-game.txt"

out="$top/build-package"
rm -rf "$out"
src="$out/src/garagepals-$version"
mkdir -p "$src"
(cd "$top" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - | tar -xf - -C "$src")
(cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=${GP_JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b)
mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$out"/
mv "$out"/src/*.ddeb "$out"/ 2>/dev/null || true
rm -rf "$out/src"

deb=$(ls "$out"/garagepals_"$version"_*.deb)
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb"
dpkg-deb --field "$deb" Depends
echo "package: $deb"
