#!/usr/bin/env bash
# Builds the Debian packages of the game (Debian 12) into build-package/: garagepals_<version>_<arch>.deb
# (the game, with its dependencies found by dpkg-shlibdeps) and garagepals-data_<version>_all.deb
# (its pictures, sounds and icons), and checks them with lintian --pedantic: any tag fails, but
# those debian/*.lintian-overrides explain. Install them with:
#   sudo apt install ./build-package/garagepals_*.deb ./build-package/garagepals-data_*.deb
# GP_PROJECT_URL=https://... gives the AppStream file its home page, bug tracker and screenshots
# and the packages their Homepage; without it they name no address at all, and this says so.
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
url=${GP_PROJECT_URL:-}
url=${url%/}
if [ -z "$url" ]; then
  echo "package: warning: GP_PROJECT_URL is not set, so the AppStream file names no home page, bug tracker or" \
    "screenshots (software centres show none) and the packages have no Homepage" >&2
else
  # The same check as the build's (packaging/metainfo-template.cmake): it ends up in XML and in control files.
  [[ "$url" =~ ^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/%+-]*)?$ ]] || fail "GP_PROJECT_URL=$url is not a plain http(s) address"
  sed -i "s|^Rules-Requires-Root: no$|Homepage: $url\nRules-Requires-Root: no|" "$src/debian/control"
  sed -i "s|^Upstream-Contact: \(.*\)$|Upstream-Contact: \1\nSource: $url|" "$src/debian/copyright"
fi
(cd "$src" && GP_PROJECT_URL="$url" DEB_BUILD_OPTIONS="nocheck parallel=${GP_JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b)
mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$out"/
mv "$out"/src/*.ddeb "$out"/ 2>/dev/null || true
rm -rf "$out/src"

deb=$(ls "$out"/garagepals_"$version"_*.deb)
data="$out/garagepals-data_${version}_all.deb"
[ -f "$data" ] || fail "no $data"
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" "$data"
dpkg-deb --field "$deb" Depends
echo "package: $deb $data"
