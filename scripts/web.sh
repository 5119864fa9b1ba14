#!/usr/bin/env bash
# Builds the game for the browser into build-web/: the page (index.html and its scripts), the
# program (garagepals.js and garagepals.wasm), the packed pictures, sounds and particles
# (garagepals.data), the web app manifest, the icons and the service worker that keeps every
# file for offline play. Serve the folder with any web server, for example:
#
#   scripts/web.sh && cd build-web && python3 -m http.server 8000    # then open localhost:8000
#
# It uses Debian's emscripten, offline. The assets come from the native generator (build/, made
# here if needed); zlib, libspng and pugixml are compiled for WebAssembly from Debian's source
# packages, fetched once into build-web-deps/ (scripts/debian-sources.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${GP_JOBS:-$(nproc)}
out="$top/build-web"
work="$top/build-web-cmake"
deps="$top/build-web-deps"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

"$top/scripts/install-deps.sh"

# The generated assets, from the native build tree.
if [ ! -f "$top/build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$top/build" -j"$jobs" --target assets

# Library sources from Debian.
"$top/scripts/debian-sources.sh" "$deps" zlib libspng pugixml

# The assets the game reads, with the 2x pictures for sharp screens (the generator's review
# sheets and its stamp stay out).
stage="$work/assets"
rm -rf "$stage"
mkdir -p "$stage/2x"
find "$top/build/assets" -maxdepth 1 -type f ! -name '_*' ! -name '.*' -exec cp {} "$stage/" \;
if [ -d "$top/build/assets/2x" ]; then
  find "$top/build/assets/2x" -maxdepth 1 -type f ! -name '_*' ! -name '.*' -exec cp {} "$stage/2x/" \;
fi

emcmake cmake -S "$top" -B "$work" -DCMAKE_BUILD_TYPE=Release -DGP_BUILD_TESTS=OFF -DGP_BUILD_BENCH=OFF \
  -DGP_BUILD_ASSETS=OFF -DGP_LIBRARY_SOURCES="$deps/src" -DGP_WEB_ASSETS="$stage" > "$work/configure.log" \
  || { cat "$work/configure.log"; exit 1; }
rm -f "$work/garagepals.js"  # the packed assets are read at link time: always link again
cmake --build "$work" -j"$jobs" --target garagepals

# The page.
rm -rf "$out"
mkdir -p "$out"
cp "$work"/garagepals.js "$work"/garagepals.wasm "$work"/garagepals.data "$out/"
cp "$top"/web/index.html "$top"/web/page.js "$top"/web/audio.js "$top"/web/storage.js \
   "$top"/web/manifest.webmanifest "$out/"

# Icons: the generator's web app icons (a maskable one too); failing those, its application icon
# at the sizes a web app names (scaled from its largest when it has not that size), else one of
# its car pictures on the game's blue.
webicons="$top/build/assets/icons/web"
icons="$top/build/assets/icons/hicolor"
for size in 192 512; do
  if [ -f "$webicons/icon-$size.png" ]; then
    cp "$webicons/icon-$size.png" "$out/icon-$size.png"
  elif [ -f "$icons/${size}x${size}/apps/garagepals.png" ]; then
    cp "$icons/${size}x${size}/apps/garagepals.png" "$out/icon-$size.png"
  elif [ -f "$icons/512x512/apps/garagepals.png" ]; then
    convert "$icons/512x512/apps/garagepals.png" -resize "${size}x${size}" "PNG32:$out/icon-$size.png"
  else
    convert -size "${size}x${size}" xc:'#1d6fd6' \
      \( "$stage/MS_Car.png" -resize "$((size * 80 / 100))x$((size * 80 / 100))" \) \
      -gravity center -composite "PNG32:$out/icon-$size.png"
  fi
done

if [ -f "$webicons/icon-maskable-512.png" ]; then
  cp "$webicons/icon-maskable-512.png" "$out/icon-maskable-512.png"
else
  cp "$out/icon-512.png" "$out/icon-maskable-512.png"
fi

# The service worker, with every file of the page and a version made from their contents.
(
  cd "$out"
  files=$(ls | grep -v '^sw\.js$' | sort)
  version=$(cat $files | sha256sum | cut -c1-16)
  list=$(printf '%s\n' $files | sed "s/.*/'&'/" | paste -sd, -)
  sed -e "s/@VERSION@/$version/" -e "s|@FILES@|[$list]|" "$top/web/sw.js" > sw.js
)
echo "web build: $out ($(du -sh "$out" | cut -f1)); serve it with: cd build-web && python3 -m http.server"
