#!/usr/bin/env bash
# Fetches Debian source packages and unpacks their upstream sources, once: the libraries that the
# browser and Windows builds compile themselves (scripts/web.sh, scripts/windows.sh).
#
#   scripts/debian-sources.sh DIR PACKAGE...
#
# leaves each package's upstream tree in DIR/src/ (DIR/sources.done marks a finished fetch; a
# list of other packages fetches again). It goes through apt with a private package list (the
# system's apt sources are left as they are; apt checks the files against Debian's signed index),
# from the archive this machine's apt already uses.
set -euo pipefail
deps=$1
shift
want="$*"
if [ -f "$deps/sources.done" ] && [ "$(cat "$deps/sources.done")" = "$want" ]; then
  exit 0
fi
rm -rf "$deps"
mkdir -p "$deps/lists/partial" "$deps/download" "$deps/src"
# The archive this machine's apt already uses (deb822 .sources or the one-line list), as sources.
archive=$( { grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}'
             grep -hs '^deb ' /etc/apt/sources.list | awk '{for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break }}'
           } | grep -v -- '-security' | head -n 1) || true
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ -z "$archive" ] || [ -z "$suite" ]; then
  echo "$(basename "$0"): no Debian archive found in the apt sources of this machine (needed for the library sources)" >&2
  exit 1
fi
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $suite main" > "$deps/sources.list"
apt_private=(-o Dir::Etc::SourceList="$deps/sources.list" -o Dir::Etc::SourceParts=/nonexistent
             -o Dir::State::Lists="$deps/lists" -o Debug::NoLocking=1)
apt-get "${apt_private[@]}" -qq update
(cd "$deps/download" && apt-get "${apt_private[@]}" -qq source --download-only "$@")
for tarball in "$deps"/download/*.orig.tar.*; do
  case "$tarball" in *.asc) continue ;; esac
  tar -xf "$tarball" -C "$deps/src"
done
echo "$want" > "$deps/sources.done"
